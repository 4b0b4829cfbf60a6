#include "pictures/JpegDecoder.h"

#include <QtGlobal>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace {

// The decoder reports a fatal error by calling error_exit, which must not
// return: it jumps back to where decoding started.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void NoOutput(j_common_ptr)
{
}
void NoMessage(j_common_ptr, int)
{
}

// QImage's 32-bit pixels are 0xffRRGGBB words, so their bytes in memory
// depend on the machine's byte order.
constexpr J_COLOR_SPACE kRgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Everything the decoder does happens in this frame: a fatal error jumps back
// to its setjmp, so no object with a destructor may be created here while the
// decoder runs (out lives in the caller's frame; its assignment below finishes
// before the decoder is called again).
JpegDecode Run(jpeg_decompress_struct* info, ErrorJump* error, const QByteArray* data, int denom, long maxMemory,
               QImage* out)
{
    if (setjmp(error->jump))
        return JpegDecode::Failed;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = maxMemory;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(data->constData()),
                 static_cast<unsigned long>(data->size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return JpegDecode::Failed;
    switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default:
        return JpegDecode::NotHandled;
    }
    info->out_color_space = kRgb32Layout;
    info->scale_num = 1;
    info->scale_denom = static_cast<unsigned int>(denom);
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;
    jpeg_calc_output_dimensions(info);
    if (info->output_components != 4)
        return JpegDecode::Failed;
    *out = QImage(int(info->output_width), int(info->output_height), QImage::Format_RGB32);
    if (out->isNull())
        return JpegDecode::Failed;
    if (!jpeg_start_decompress(info))
        return JpegDecode::Failed;
    // The image is ours alone: its rows are found once, not asked for per row.
    unsigned char* const bits = out->bits();
    const qsizetype bytesPerLine = out->bytesPerLine();
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = bits + bytesPerLine * qsizetype(info->output_scanline);
        // A source in memory never suspends; no progress would mean a loop forever.
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return JpegDecode::Failed;
    }
    jpeg_finish_decompress(info);
    return JpegDecode::Done;
}

} // namespace

JpegDecode DecodeJpeg(const QByteArray& data, int denom, std::int64_t maxMemory, QImage& out)
{
    out = QImage();
    if (denom != 1 && denom != 2 && denom != 4 && denom != 8)
        return JpegDecode::Failed;
    jpeg_decompress_struct info{};
    ErrorJump error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JumpOut;
    error.mgr.output_message = NoOutput;
    error.mgr.emit_message = NoMessage;
    const JpegDecode result = Run(&info, &error, &data, denom, long(maxMemory), &out);
    jpeg_destroy_decompress(&info);
    if (result != JpegDecode::Done)
        out = QImage();
    return result;
}
