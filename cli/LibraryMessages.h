#pragma once

// The libraries' own messages (Qt's, libpng's through Qt's PNG reader, libtiff's) speak of
// their insides ("QStandardPaths: XDG_RUNTIME_DIR not set", "libpng warning: ...",
// "TIFFReadDirectory: Warning, ..."), not of the user's work, so standard error carries
// only the program's own messages. InstallLibraryMessageHandler (once, at the start of main)
// drops Qt's; ShowLibraryMessages(true) (convert -v) lets them through again, and
// ShowLibraryMessages(false) also silences libtiff, which writes to standard error itself,
// when the system has it (it is looked up at run time: TIFF is read only through Qt's
// optional plugin).
void InstallLibraryMessageHandler();
void ShowLibraryMessages(bool shown);
