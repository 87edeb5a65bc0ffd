#pragma once
// Section and key names of a step rule file that the engine does not know
// but that lie close to a name it does ("[TextStrat]", "Txt=a"), marked in
// the editor while the author types: the name underlined, the nearest
// known name shown below its line.

#include <QString>

#include <vector>

class TyaCodeEditor;

class TyaNameMarks
{
public:
    struct Mark {
        int Line = 0;     // 0-based
        int Column = 0;   // UTF-16 offset in the line
        int Length = 0;
        QString Name;
        QString Nearest;
        QString Text() const;
    };

    static std::vector<Mark> Find(const QString &ruleText);
    // Replaces the editor's marks by those of its text; answers their count.
    static int Apply(TyaCodeEditor &editor);
};
