#include "cli/LibraryMessages.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

namespace {

std::atomic<bool> g_libraryMessagesShown {false};

void LibraryMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // A fatal message ends the process: its reason is shown whatever -v says.
    if (g_libraryMessagesShown || type == QtFatalMsg) {
        const QByteArray line = text.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    }
}

}  // namespace

void InstallLibraryMessageHandler()
{
    qInstallMessageHandler(LibraryMessage);
}

void ShowLibraryMessages(bool shown)
{
    g_libraryMessagesShown = shown;
    if (shown) {
        return;
    }
    // Qt's TIFF plugin leaves libtiff's own handlers, which print; the plugin shares this
    // library (the same soname), so handlers set here are the ones it meets.
    using Handler = void (*)(const char*, const char*, va_list);
    using SetHandler = Handler (*)(Handler);
    for (const char* soname : {"libtiff.so.6", "libtiff.so.5"}) {
        if (void* tiff = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
            for (const char* symbol : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"}) {
                if (const auto set = reinterpret_cast<SetHandler>(::dlsym(tiff, symbol))) {
                    set(nullptr);
                }
            }
            return;  // kept loaded: the plugin will use it
        }
    }
}
