#pragma once

#include <QString>

namespace platform {

// The case changer of the editor's selected text. Letters map one to one, so the text keeps its
// length and the selection its offsets ("ß" stays "ß").
class TRvCaseChanger
{
public:
    // before: the character in front of the selection, a null QChar at the document start.
    TRvCaseChanger(const QString &text, QChar before);

    bool NoLowerCase() const { return m_noLower; }
    bool NoUpperCase() const { return m_noUpper; }

    QString LowerCase() const;
    QString UpperCase() const;
    // Each word starts with a capital, the rest in small letters; the first character starts a
    // word only when the character before the selection is no letter or digit.
    QString TitleCase() const;

private:
    QString m_text;
    QChar m_before;
    bool m_noLower = true;
    bool m_noUpper = true;
};

} // namespace platform
