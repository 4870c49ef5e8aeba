/*
 * Connects libjpeg's error reporting to the program's own messages. UseJpegErrors installs the
 * handlers, a fatal error leaves libjpeg through the jump in JpegErrorExit, and the caller can
 * then pass the code left in msg_code to JpegErrorMessage for the text.
 */
#include "platform/JpegErrors.h"

#include "platform/PlatformError.h"

#include <jerror.h>

namespace {

// Replaces libjpeg's default, which prints the message to stderr.
void SilentMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrorManager& errors)
{
    // jpeg_std_error fills in every handler, so the two replacements must follow it.
    jpeg_error_mgr* pub = jpeg_std_error(&errors.pub);
    pub->error_exit = JpegErrorExit;
    pub->output_message = SilentMessage;
    return pub;
}

void JpegErrorExit(j_common_ptr cinfo)
{
    // The cast holds because `pub` is the first member of JpegErrorManager, so `err` is also the
    // address of the whole manager. The setjmp on `jump` returns 1, and the function that called
    // it must still be running.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

const char* JpegErrorReason(int messageCode)
{
    switch (messageCode) {
    case JERR_INPUT_EOF:
    // The JWRN codes are warnings, after which libjpeg carries on by itself; they need a reason
    // here only when a caller chooses to report one.
    case JWRN_JPEG_EOF:
        return "ファイルが途中で切れています";
    case JWRN_HIT_MARKER:
    case JERR_TOO_LITTLE_DATA:
    case JERR_MISSING_DATA:
        return "画像データが途中で終わっています";
    case JERR_NO_SOI:
    case JERR_INPUT_EMPTY:
        return "JPEG ファイルではありません";
    case JERR_NO_IMAGE:
    case JERR_EMPTY_IMAGE:
        return "画像が入っていません";
    case JERR_BAD_PRECISION:
        return "8 ビット以外の精度 (12 ビットなど) の JPEG は処理できません";
    case JERR_ARITH_NOTIMPL:
    case JERR_NO_ARITH_TABLE:
        return "算術符号化の JPEG は処理できません";
    case JERR_SOF_UNSUPPORTED:
        return "この方式 (ロスレス、階層型など) の JPEG は処理できません";
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
        return "この形式の JPEG は処理できません";
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
    case JERR_BAD_IN_COLORSPACE:
        return "この色空間の JPEG は処理できません";
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return "画像が大きすぎます";
    case JERR_OUT_OF_MEMORY:
        return "メモリが足りません";
    case JERR_BAD_HUFF_TABLE:
    case JERR_HUFF_CLEN_OVERFLOW:
    case JERR_HUFF_MISSING_CODE:
    case JERR_DHT_INDEX:
        return "ハフマン表が壊れています";
    case JERR_NO_HUFF_TABLE:
        return "ハフマン表がありません";
    case JERR_NO_QUANT_TABLE:
        return "量子化表がありません";
    case JERR_DQT_INDEX:
    case JERR_MISMATCHED_QUANT_TABLE:
        return "量子化表が壊れています";
    case JERR_BAD_LENGTH:
    case JERR_BAD_COMPONENT_ID:
    case JERR_COMPONENT_COUNT:
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_DCT_COEF:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
    case JERR_SOI_DUPLICATE:
    case JERR_SOF_DUPLICATE:
    case JERR_SOF_NO_SOS:
    case JERR_SOS_NO_SOF:
    case JERR_EOI_EXPECTED:
    case JERR_UNKNOWN_MARKER:
        return "JPEG の構造が壊れています";
    case JERR_FILE_READ:
        return "ファイルを読めません";
    case JERR_FILE_WRITE:
        return "ファイルに書き込めません";
    default:
        return nullptr;
    }
}

std::string JpegErrorMessage(int messageCode)
{
    // FormatMessage replaces the two characters "%d" whatever the letter, so code 43 gives "#43".
    std::string message = FormatMessage("JPEG エラー #%d", std::to_string(messageCode));
    if (const char* reason = JpegErrorReason(messageCode)) {
        message += ": ";
        message += reason;
    }
    return message;
}
