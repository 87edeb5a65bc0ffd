#pragma once
// The replacement of the Replace command over one download item: a find
// text F and a replace text R for one field, with these rules:
// - R "[UFile]" / "[UExt]" (any case) stand for the document name / its
//   extension (with the dot) of the item's URL;
// - URL: F empty: R "/d" decodes the URL, R "/e" encodes it, any other R
//   replaces it; F "[Add]" appends R; otherwise every F becomes R;
// - File Name: F empty: R; F "[Ext]": the extension becomes R (R holds
//   the dot); F "[Add]": R appended; otherwise every F becomes R;
// - Save To, Referer: F empty: R; F "[Add]": appended; otherwise replaced.
// Special texts compare without regard to case; replacing ignores case
// when asked.

#include <QString>

class TyaDownloadItem;

enum TyaReplaceField { yrfUrl = 0, yrfFileName = 1, yrfSaveTo = 2, yrfReferer = 3 };

void yReplaceInItem(TyaDownloadItem &item, TyaReplaceField field, const QString &find, const QString &replace,
                    bool ignoreCase);
