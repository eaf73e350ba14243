#pragma once

#include "platform/ClassRegistry.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"

#include <QObject>

#include <memory>

#include <string>

namespace richtest {

// Every item of a document and, nested, of its table cells, one line each: kind, styles,
// flags, list membership, tag, name, text, picture and line data, table structure with merges
// and cell properties. Two documents compare as text; a failure shows where they differ.
std::string dump(const platform::RichDocument &document);

// A small PNG (4 x 3) and a small metafile (a QPicture of 30 x 20).
QByteArray smallPng();
QByteArray smallPicture();

// The document of the round-trip checks: text in several styles (a link among them), a hot
// picture with its link, a metafile at a display size, a line, a page break, a two-level list,
// a 3 x 3 table with a merged 2 x 2 block and a nested table, margins, background colour and
// document properties. Its style sheet has extra text, paragraph and list styles.
void buildSample(platform::RichDocument &document);

// The default numbering of the list commands: nine decimal levels, each indented one step
// further, each marker showing its own level's number.
platform::ListStyle numbering();

// A picture resizer that counts the pictures it sees and shrinks each to 2 x 2.
class ShrinkingResizer final : public QObject, public platform::PictureResizer
{
public:
    static inline int seen = 0;
    void resizePicture(std::shared_ptr<const platform::Graphic> &graphic) override
    {
        ++seen;
        graphic = platform::Graphic::fromImage(graphic->image().scaled(2, 2));
    }
};

// Registers the shrinking resizer under the resizer's class name while it lives.
struct ResizerRegistration
{
    ResizerRegistration()
    {
        platform::ClassRegistry::registerClass(
            platform::kPictureResizerClass, QObject::staticMetaObject, [] {
                return std::unique_ptr<QObject>(std::make_unique<ShrinkingResizer>());
            });
        ShrinkingResizer::seen = 0;
    }
    ~ResizerRegistration()
    {
        platform::ClassRegistry::unregisterClass(platform::kPictureResizerClass);
    }
    ResizerRegistration(const ResizerRegistration &) = delete;
    ResizerRegistration &operator=(const ResizerRegistration &) = delete;
};

} // namespace richtest
