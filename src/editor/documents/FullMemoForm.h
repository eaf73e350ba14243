#pragma once

#include "core/ChannelClasses.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace office {

// What the larger editing window of a text field receives: the lines to edit (the caller's
// own list, edited in place), the window's caption and the key of the field, plus values
// whose meaning belongs to the plug-in form. Text is Windows-1252.
class TFullMemoInterface final : public QObject
{
    Q_OBJECT

public:
    explicit TFullMemoInterface(QObject *parent = nullptr);

    std::uint8_t Value1 = 0;
    std::int32_t Value2 = 0;
    std::uint8_t Value3 = 0;
    std::vector<std::string> *Lines = nullptr; // not owned: the caller's list
    // The same lines unconverted, when the field may hold text Windows-1252 cannot carry (the
    // send dialog's addresses); a form that edits these hands them back as they are. Not owned.
    QStringList *TextLines = nullptr;
    // A title, optionally followed by "|" and a hint in HTML.
    std::string Caption;
    std::int32_t Value6 = 0;
    std::int32_t Value7 = 0;
    std::uint8_t Value8a = 0;
    std::uint8_t Value8b = 0;
    // Names the field edited ("SendTargetChanger.Subject.Editor").
    std::string ContextKey;
    std::uint8_t Value10 = 0;
};

// The class name under which a module registers its full-memo form.
inline constexpr const char *kFullMemoFormClass = "TFMemoAdrFullform";

// Shows the registered full-memo form modally with the lines and returns its modal result;
// 0 when no such form is registered, the class is no channel form, or anything fails.
int ShowFullMemoForm(std::uint8_t value1,
                     std::int32_t value2,
                     std::uint8_t value3,
                     std::vector<std::string> &lines,
                     const std::string &caption,
                     std::int32_t value6,
                     std::int32_t value7,
                     std::uint8_t value8a,
                     std::uint8_t value8b,
                     const std::string &contextKey,
                     std::uint8_t value10,
                     core::TChannelOutputEvent onOutput);
// The same for lines that may hold text Windows-1252 cannot carry: the form gets them in
// TextLines (and converted in Lines for a form that knows only those). What the form hands back
// in TextLines comes back unconverted; a form that changed only Lines hands back those.
int ShowFullMemoForm(std::uint8_t value1,
                     std::int32_t value2,
                     std::uint8_t value3,
                     QStringList &lines,
                     const std::string &caption,
                     std::int32_t value6,
                     std::int32_t value7,
                     std::uint8_t value8a,
                     std::uint8_t value8b,
                     const std::string &contextKey,
                     std::uint8_t value10,
                     core::TChannelOutputEvent onOutput);

} // namespace office
