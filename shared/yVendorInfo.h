#pragma once
// Addresses of the vendor, fixed per deployment. Change them here only.

#include <QString>

inline const QString kVendorHomePage = QStringLiteral("https://www.trawlex.example/");
inline const QString kVendorSupportUrl = QStringLiteral("https://www.trawlex.example/support/");
inline const QString kVendorSupportMail = QStringLiteral("support@trawlex.example");
inline const QString kVendorForumUrl; // none
