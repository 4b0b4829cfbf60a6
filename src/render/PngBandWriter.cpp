#include "render/PngBandWriter.h"

#include <QIODevice>

#include <png.h>

#include <csetjmp>

// libpng reports errors by longjmp to the jump buffer of the call in progress.
// Every libpng call is therefore made from a function whose own frame holds
// nothing with a destructor, and that sets the jump point itself. Write errors
// are not raised inside libpng at all: the callback notes them and the caller
// checks the note after each call.
struct PngBandWriter::State {
    QIODevice* device = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writeFailed = false;
    bool broken = false;
    int width = 0;
    int height = 0;
    int rowsWritten = 0;
};

namespace {

void OnWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngBandWriter::State*>(png_get_io_ptr(png));
    if (state->writeFailed)
        return;
    if (state->device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        state->writeFailed = true;
}

void OnFlush(png_structp)
{
}

void OnWarning(png_structp, png_const_charp)
{
}

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

bool BeginPng(PngBandWriter::State* s, int width, int height, int dotsPerMeter)
{
    s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!s->png)
        return false;
    s->info = png_create_info_struct(s->png);
    if (!s->info)
        return false;
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_set_write_fn(s->png, s, OnWrite, OnFlush);
    png_set_IHDR(s->png, s->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dotsPerMeter > 0)
        png_set_pHYs(s->png, s->info, png_uint_32(dotsPerMeter), png_uint_32(dotsPerMeter), PNG_RESOLUTION_METER);
    // Labels are mostly flat colour. The fastest deflate level loses little size
    // on them, and one fixed filter (each row against the one above) spares the
    // per-row trial of all five, which took most of the time, at the same size.
    png_set_compression_level(s->png, 1);
    png_set_filter(s->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(s->png, s->info);
    // Rows come as 32-bit ARGB words: B, G, R, A in memory on a little-endian machine.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_bgr(s->png);
    else
        png_set_swap_alpha(s->png);
    return true;
}

bool WritePngRows(PngBandWriter::State* s, const QImage* band, int rows)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    for (int y = 0; y < rows && !s->writeFailed; ++y)
        png_write_row(s->png, band->constScanLine(y));
    return true;
}

bool EndPng(PngBandWriter::State* s)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_write_end(s->png, nullptr);
    return true;
}

} // namespace

PngBandWriter::PngBandWriter(QIODevice* device) : m_state(std::make_unique<State>())
{
    m_state->device = device;
}

PngBandWriter::~PngBandWriter()
{
    if (m_state->png)
        png_destroy_write_struct(&m_state->png, m_state->info ? &m_state->info : nullptr);
}

bool PngBandWriter::Begin(int width, int height, int dotsPerMeter)
{
    State* s = m_state.get();
    if (s->png || !s->device || width <= 0 || height <= 0)
        return false;
    s->width = width;
    s->height = height;
    if (!BeginPng(s, width, height, dotsPerMeter) || s->writeFailed) {
        s->broken = true;
        return false;
    }
    return true;
}

bool PngBandWriter::WriteRows(const QImage& band, int rows)
{
    State* s = m_state.get();
    if (!s->png || s->broken || band.format() != QImage::Format_ARGB32 || band.width() != s->width || rows < 0 ||
        rows > band.height() || rows > s->height - s->rowsWritten)
        return false;
    if (!WritePngRows(s, &band, rows) || s->writeFailed) {
        s->broken = true;
        return false;
    }
    s->rowsWritten += rows;
    return true;
}

bool PngBandWriter::End()
{
    State* s = m_state.get();
    if (!s->png || s->broken || s->rowsWritten != s->height)
        return false;
    if (!EndPng(s) || s->writeFailed) {
        s->broken = true;
        return false;
    }
    return true;
}
