#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

// The error handling every use of libjpeg here shares. libjpeg reports fatal errors by
// calling error_exit, which must not return: JpegErrorExit jumps back to the setjmp on
// `jump`, taken by the caller before its first libjpeg call, so no C++ exception ever passes
// through libjpeg's frames. Warnings and trace messages are shown nowhere.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Fills `errors` with libjpeg's defaults and the handlers above and returns what goes into
// the codec's `err`; a caller may replace emit_message afterwards.
jpeg_error_mgr* UseJpegErrors(JpegErrorManager& errors);

// Jumps to the manager's `jump`; the error code stays in err->msg_code.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);

// "JPEG エラー #%d" with libjpeg's message code: the message of every failed decoding or
// encoding.
std::string JpegErrorMessage(int messageCode);
