/*
 * Writes the entries in list order through libarchive and, if a fifo or character device was among
 * them, reopens the finished file to patch their modes. The patch pairs central directory records
 * with list entries by position, so both must be in the same order. After the first error nothing
 * more is added, but the archive is still closed and freed.
 */
#include "TestZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <cstring>

namespace {

// libarchive writes no special files into a zip, so such entries go in as
// plain files whose Unix mode in the central directory is changed afterwards.
bool patchModes(const QString &path, const QList<TestZipEntry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const QByteArray signature("PK\x01\x02", 4);
    qsizetype at = bytes.indexOf(signature);
    for (const TestZipEntry &entry : entries) {
        if (at < 0)
            return false;
        if (entry.kind == TestZipEntry::Fifo || entry.kind == TestZipEntry::CharDevice) {
            // The upper 16 bits of a record's external attributes, at offset 38, hold the Unix
            // mode. For a fifo, 010000 | 0644 is 0x11A4, shifted to 0x11A40000 and stored as the
            // bytes 00 00 A4 11.
            const quint32 mode = (entry.kind == TestZipEntry::Fifo ? S_IFIFO : S_IFCHR) | 0644u;
            const quint32 external = mode << 16;
            std::memcpy(bytes.data() + at + 38, &external, 4);  // little-endian host
        }
        // Starting 4 bytes on steps past the current signature, which would otherwise be found
        // again.
        at = bytes.indexOf(signature, at + 4);
    }
    // readAll() left the position at the end. The patch keeps the length, so writing from the
    // start replaces the whole content.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

} // namespace

bool writeTestZip(const QString &path, const QList<TestZipEntry> &entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    bool special = false;
    for (const TestZipEntry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
        case TestZipEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, mode_t(e.mode));
            break;
        case TestZipEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink_utf8(entry, e.linkTarget.toUtf8().constData());
            break;
        default:
            // Fifo and CharDevice land here too; the flag they set makes patchModes() run at the
            // end.
            special = special || e.kind != TestZipEntry::File;
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, mode_t(e.mode));
            archive_entry_set_size(entry, e.data.size());
            break;
        }
        // Once ok is false the short circuit skips the writing, while the loop still creates and
        // frees its entry objects.
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && e.kind != TestZipEntry::Folder && e.kind != TestZipEntry::Symlink && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    // The close stands first so that it runs even when ok is already false. It also writes the
    // central directory, which patchModes() needs to find in the file.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok && (!special || patchModes(path, entries));
}
