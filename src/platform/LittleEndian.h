#pragma once

#include <QtGlobal>

// The unsigned number in `count` (at most 4) bytes stored least significant first, as bitmap, GIF and other file
// headers store theirs.
inline quint32 littleEndian(const char* bytes, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[i]);
    return value;
}
