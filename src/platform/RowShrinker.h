#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Averages a picture down to a smaller size from its rows as they come, one at a time, so that the large picture
// never stands whole in memory: the preview shrinks a decoded picture this way, and the X root the bitmap file.
// Each pixel of the result is the mean of the source pixels that fall in it.
class RowShrinker {
public:
    // Neither side of `target` is larger than the same side of `source`, nor empty.
    RowShrinker(QSize source, QSize target);

    // Source row `y`, `source.width()` pixels of QImage::Format_RGB32. Rows come one after the other, from the top
    // down or from the bottom up (as a bitmap file keeps them), each once.
    void addRow(int y, const QRgb* row);
    // The same from blue, green, red bytes (a bitmap file's own order), `bytesPerPixel` 3 or 4.
    void addBgrRow(int y, const uchar* row, int bytesPerPixel);

    // The shrunk picture once every row came, in QImage::Format_RGB32; null when there was no memory for it.
    QImage result();

private:
    template <typename Pixel> void add(int y, Pixel pixel);
    void finishRow();

    QSize m_source;
    QImage m_target;
    std::vector<quint64> m_sums; // blue, green, red of each target pixel of the row being summed
    int m_row = -1;              // the target row being summed
    int m_rowsSummed = 0;
};
