#include "pictures/PngRows.h"

#include "pictures/RowShrink.h"

#include <QtGlobal>
#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>

namespace {

struct Input {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void ReadInput(png_structp png, png_bytep out, png_size_t n)
{
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (n > in->size - in->pos)
        png_error(png, "truncated");
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
}

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp)
{
}

// What the decoding frame works on: allocated by the caller, so that no object
// with a destructor lives in the frame a decoder error jumps back to.
struct Work {
    RowShrinker* shrinker;
    std::uint32_t* pixels; // the whole picture (interlaced) or one row
    size_t stride;         // pixels a row
    bool alpha = false;
};

bool Run(png_structp png, png_infop info, Input* input, QSize source, bool interlaced, Work* work)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, ReadInput);
    png_set_user_limits(png, png_uint_32(source.width()), png_uint_32(source.height()));
    png_read_info(png, info);
    if (png_get_image_width(png, info) != png_uint_32(source.width()) ||
        png_get_image_height(png, info) != png_uint_32(source.height()))
        return false;
    const int colour = png_get_color_type(png, info);
    work->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Eight bits a sample, four samples, in the byte order of a 32-bit word 0xAARRGGBB.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != work->stride * 4 || (passes > 1 && !interlaced))
        return false;
    const int h = source.height();
    const auto premultiply = [work](std::uint32_t* row) {
        if (work->alpha)
            for (size_t x = 0; x < work->stride; ++x)
                row[x] = qPremultiply(row[x]);
    };
    if (passes > 1) {
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(work->pixels + size_t(y) * work->stride), nullptr);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = work->pixels + size_t(y) * work->stride;
            premultiply(row);
            work->shrinker->AddRow(row);
        }
    } else {
        for (int y = 0; y < h; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(work->pixels), nullptr);
            premultiply(work->pixels);
            work->shrinker->AddRow(work->pixels);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::int64_t PngShrunkBytes(QSize source, QSize target, bool interlaced)
{
    const std::int64_t rows = interlaced ? source.height() : 1;
    return std::int64_t(source.width()) * 4 * rows + RowShrinker::Bytes(source, target) + 64 * 1024;
}

bool DecodePngShrunk(const QByteArray& data, QSize source, QSize target, bool interlaced, QImage& out)
{
    out = QImage();
    if (source.isEmpty())
        return false;
    RowShrinker shrinker(source, target, QImage::Format_ARGB32_Premultiplied);
    if (!shrinker.IsValid())
        return false;
    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(size_t(source.width()) * size_t(interlaced ? source.height() : 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Input input{reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), 0};
    Work work{&shrinker, pixels.data(), size_t(source.width())};
    const bool ok = Run(png, info, &input, source, interlaced, &work);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return false;
    out = shrinker.Take();
    if (!out.isNull() && !work.alpha)
        out.reinterpretAsFormat(QImage::Format_RGB32);
    return !out.isNull();
}
