#pragma once
// The parameter names a rule can ask the result parser for, resolved once to
// a number so that matching a token compares no names. Page kinds that add
// parameters answer them by name (their names resolve to ypUnknown).

#include <QStringView>

enum TyaResultParamId : int {
    ypUnknown = 0,
    ypStart, ypEnd,
    ypItemStart, ypItemEnd, ypItemTextStart, ypItemTextEnd, ypItemTitleStart, ypItemTitleEnd,
    ypOutputIndex, ypOutputType,
    ypItemTitleEx, ypItemTitleCheck, ypTextGetEnd,
    ypPrevText, ypPrevAttriName, ypPrevElementName, ypCurText,
    ypUrl, ypCurUrl, ypParentUrl, ypParentTitle,
    ypSuppers, ypHost, ypURLHost, ypParent,
    ypAttriName, ypElementName,
    ypCurItemText, ypSupperText, ypCurItemTitle, ypCurItem, ypSupperItem,
    ypInternalUrl, ypExternalUrl, ypIsEmpty, ypNow, ypDate,
    ypResultParamCount
};

// The id of a parameter name (trimmed, ignoring case); ypUnknown when the
// result parser has no such parameter.
int yResultParamId(QStringView name);
