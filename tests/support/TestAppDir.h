#pragma once
// A temporary program folder: yAppDir() points at it while the object lives,
// and settings.ini in it can be written per test.

#include "TempDir.h"

#include <QString>

class TestAppDir
{
public:
    // settingsText: the content of settings.ini ("" writes none).
    explicit TestAppDir(const QString &settingsText = QString());
    ~TestAppDir();
    TestAppDir(const TestAppDir &) = delete;
    TestAppDir &operator=(const TestAppDir &) = delete;

    QString path() const { return m_dir.path(); }
    const TempDir &dir() const { return m_dir; }
    void writeSettings(const QString &text) const;

private:
    TempDir m_dir;
};
