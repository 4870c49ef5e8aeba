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

// "JPEG エラー #%d" with libjpeg's message code, then ": " and the reason in words for the
// codes a user meets (JpegErrorReason): the message of every failed decoding or encoding.
// A code with no reason gives the bare "JPEG エラー #%d". For example
// "JPEG エラー #43: ファイルが途中で切れています".
std::string JpegErrorMessage(int messageCode);

// The reason for libjpeg's message code, in the program's words, or nullptr for a code a
// user does not meet (a fault of the program's own use of libjpeg):
//   the file ends early                          "ファイルが途中で切れています"
//   the compressed data ends early (at a marker) "画像データが途中で終わっています"
//   not a JPEG, or an empty file                 "JPEG ファイルではありません"
//   12-bit (or other non-8-bit) samples          "8 ビット以外の精度 (12 ビットなど) の JPEG は処理できません"
//   lossless or hierarchical JPEG                "この方式 (ロスレス、階層型など) の JPEG は処理できません"
//   arithmetic coding                            "算術符号化の JPEG は処理できません"
//   over the pixel limit                         "画像が大きすぎます"
//   a damaged Huffman table                      "ハフマン表が壊れています"
//   and the others in JpegErrors.cpp.
const char* JpegErrorReason(int messageCode);
