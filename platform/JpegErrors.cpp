#include "platform/JpegErrors.h"

#include "platform/PlatformError.h"

namespace {

void SilentMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrorManager& errors)
{
    jpeg_error_mgr* pub = jpeg_std_error(&errors.pub);
    pub->error_exit = JpegErrorExit;
    pub->output_message = SilentMessage;
    return pub;
}

void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

std::string JpegErrorMessage(int messageCode)
{
    return FormatMessage("JPEG エラー #%d", std::to_string(messageCode));
}
