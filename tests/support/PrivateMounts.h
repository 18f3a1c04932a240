#pragma once

#include <QString>

// Failures that hold for root too, made inside the private mount namespace that `isolate.sh --mountns` gives a
// test. Each returns false with the reason when the system does not allow it (the test then fails, or skips when
// TAPESTREL_TEST_SKIP names "mount-namespace": see TestSkips.h).
namespace PrivateMounts {

// Makes `folder` read-only for everyone, root included.
bool bindReadOnly(const QString& folder, QString* why);

// Mounts a tmpfs of `bytes` on `folder` and fills it, so that any further write fails for lack of space.
bool fullTmpfs(const QString& folder, qint64 bytes, QString* why);
// The same in two steps, for files to be put there before it fills: an empty tmpfs, then a file ".filler" taking
// every byte left.
bool emptyTmpfs(const QString& folder, qint64 bytes, QString* why);
bool fill(const QString& folder, QString* why);

// Undoes either of the above.
bool unmount(const QString& folder, QString* why);

} // namespace PrivateMounts
