/*
 * Mounts a tmpfs of limited size over its own temporary folder and detaches it on destruction;
 * without root or on a failed mount, m_mounted stays false and why() has the reason.
 */
#include "TmpfsMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

TmpfsMount::TmpfsMount(qint64 bytes)
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray target = QFile::encodeName(m_dir.path());
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

TmpfsMount::~TmpfsMount()
{
    // The destructor body runs before m_dir is destroyed, so the mount is detached first.
    // MNT_DETACH works even while files there are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool TmpfsMount::fill() const
{
    const int fd = ::open(QFile::encodeName(m_dir.path() + QStringLiteral("filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    char block[4096];
    std::memset(block, 'f', sizeof block);
    while (::write(fd, block, sizeof block) > 0) {
    }
    // A short write still counts as progress, so the loop ends at a failing one. Its errno is read
    // before close() can change it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}
