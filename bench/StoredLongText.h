#pragma once

// The long texts the long-text editor's benchmarks open: plain paragraphs of about 100 bytes
// each, stored as a caller stores a long text (the document's native bytes).

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichDocument.h"

#include <QString>
#include <QTextCursor>

#include <map>
#include <string>

namespace benchsupport {

inline QString longTextParagraph(int n)
{
    return QStringLiteral("Absatz %1: Lieferung an die Filiale mit Hinweis auf Tor und Rampe, "
                          "bitte vor Ort melden.")
        .arg(n, 6, 10, QLatin1Char('0'));
}

// The stored long text of `paragraphs` paragraphs, made once per size; 20,971 paragraphs are
// 2 MB, 209,714 paragraphs 20 MB.
inline const std::string &storedLongText(int paragraphs)
{
    static std::map<int, std::string> made;
    std::string &bytes = made[paragraphs];
    if (bytes.empty()) {
        platform::RichDocument document;
        {
            QTextCursor block(&document.textDocument());
            block.beginEditBlock();
            platform::ItemWriter w(document, platform::DocumentPart{});
            for (int n = 0; n < paragraphs; ++n)
                w.addText(longTextParagraph(n), 0, 0, true);
            block.endEditBlock();
        }
        bytes = platform::SaveNative(document);
    }
    return bytes;
}

} // namespace benchsupport
