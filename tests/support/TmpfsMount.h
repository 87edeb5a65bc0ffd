#pragma once
// A small tmpfs mounted over a temporary folder, for tests of a full disk.
// Mounting needs root; when it fails the test is skipped with why().
//
//     TmpfsMount disk(64 * 1024);
//     if (!disk.mounted())
//         GTEST_SKIP() << disk.why();

#include "TempDir.h"

#include <QString>

class TmpfsMount
{
public:
    explicit TmpfsMount(qint64 bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }  // with a trailing "/"
    // Fills the file system up to its last bytes with one file.
    bool fill() const;

private:
    TempDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
