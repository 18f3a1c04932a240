/*
 * Box-filters rows into a smaller RGB32 image. add() finds the target row for each source row and
 * adds every pixel's blue, green and red to the sums of the target column it falls in. When the
 * target row changes, or when result() is called, finishRow() divides each sum by its pixel count,
 * rounded, and writes the row. Both pixel layouts share the template through a lambda that reads
 * one pixel.
 */
#include "platform/RowShrinker.h"

#include <algorithm>

namespace {

// The first source column or row that falls in target column or row `at`: the source's `at * source / target`,
// rounded up.
int firstOf(int at, int source, int target) { return int((qint64(at) * source + target - 1) / target); }

} // namespace

RowShrinker::RowShrinker(QSize source, QSize target)
    : m_source(source), m_target(target, QImage::Format_RGB32), m_sums(size_t(std::max(0, target.width())) * 3, 0)
{
    Q_ASSERT(!target.isEmpty() && target.width() <= source.width() && target.height() <= source.height());
}

template <typename Pixel> void RowShrinker::add(int y, Pixel pixel)
{
    // A null target (no memory) sums nothing, so result() stays null.
    if (m_target.isNull())
        return;
    // Source height 10 and target 3: rows 0–3 go to target row 0, rows 4–6 to row 1 and rows 7–9
    // to row 2. The rows of one target row stay together, from the top down or from the bottom up.
    const int targetRow = int(qint64(y) * m_target.height() / m_source.height());
    if (targetRow != m_row) {
        finishRow();
        m_row = targetRow;
    }
    // Target column by target column: no table the width of the source, which may be very wide.
    quint64* sum = m_sums.data();
    // `x` carries on from column to column, so each source pixel is read once.
    for (int column = 0, x = 0; column < m_target.width(); ++column, sum += 3) {
        const int end = firstOf(column + 1, m_source.width(), m_target.width());
        for (; x < end; ++x) {
            const QRgb value = pixel(x);
            sum[0] += qBlue(value);
            sum[1] += qGreen(value);
            sum[2] += qRed(value);
        }
    }
    ++m_rowsSummed;
}

void RowShrinker::addRow(int y, const QRgb* row)
{
    add(y, [row](int x) { return row[x]; });
}

void RowShrinker::addBgrRow(int y, const uchar* row, int bytesPerPixel)
{
    add(y, [row, bytesPerPixel](int x) {
        const uchar* pixel = row + qsizetype(x) * bytesPerPixel;
        return qRgb(pixel[2], pixel[1], pixel[0]);
    });
}

void RowShrinker::finishRow()
{
    if (m_row < 0 || m_rowsSummed == 0)
        return;
    auto* out = reinterpret_cast<QRgb*>(m_target.scanLine(m_row));
    const quint64* sum = m_sums.data();
    for (int column = 0; column < m_target.width(); ++column, sum += 3) {
        // Example: source width 10 and target 3 give columns of 4, 3 and 3 pixels (firstOf gives
        // 0, 4, 7, 10). With 4 rows summed the first column divides by 16, and adding count/2
        // rounds to the nearest value.
        const quint64 count = quint64(firstOf(column + 1, m_source.width(), m_target.width()) -
                                      firstOf(column, m_source.width(), m_target.width())) *
                              quint64(m_rowsSummed);
        out[column] = qRgb(int((sum[2] + count / 2) / count), int((sum[1] + count / 2) / count),
                           int((sum[0] + count / 2) / count));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rowsSummed = 0;
}

QImage RowShrinker::result()
{
    finishRow();
    m_row = -1;
    return m_target;
}
