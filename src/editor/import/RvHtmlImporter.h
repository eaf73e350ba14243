#pragma once

#include "platform/richtext/RichHtml.h"

#include <QObject>
#include <QString>

namespace office {

// The HTML importer the control panel holds for HTML pastes and imports: a component over the
// rich-text layer's HTML reading, so the panel can watch it like its other components.
class TRvHtmlImporter final : public QObject
{
    Q_OBJECT

public:
    explicit TRvHtmlImporter(QObject *owner = nullptr)
        : QObject(owner)
    {}

    // Where relative picture locations are resolved (a folder).
    QString BasePath;

    // Replaces the view's content with the HTML (see platform::ImportHtml).
    platform::HtmlFragment LoadHtml(platform::RichDocument &view,
                                    const platform::ClipboardHtml &html,
                                    platform::ImportOptions options
                                    = platform::ImportOptions()) const
    {
        return platform::ImportHtml(view, html, BasePath, std::move(options));
    }
};

} // namespace office
