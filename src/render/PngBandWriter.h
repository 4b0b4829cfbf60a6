#pragma once
// Writes a PNG (8-bit RGBA) to a device row by row, so that a picture far larger
// than memory can be written as it is made, band after band.
#include <QImage>

#include <memory>

class QIODevice;

class PngBandWriter {
public:
    explicit PngBandWriter(QIODevice* device);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter&) = delete;
    PngBandWriter& operator=(const PngBandWriter&) = delete;

    // Writes the header for a width x height picture with the given resolution
    // in dots per metre. False on failure (then nothing more can be written).
    bool Begin(int width, int height, int dotsPerMeter);
    // Appends rows [0, rows) of band, whose format must be Format_ARGB32 (straight
    // alpha) and whose width is the picture's.
    bool WriteRows(const QImage& band, int rows);
    // Ends the picture once all of its rows are written.
    bool End();

    struct State; // libpng's state, kept out of this header

private:
    std::unique_ptr<State> m_state;
};
