#pragma once

#include "shipping/ModuleFrame.h"

namespace shipping {

// The module's main window until the shipping-list form takes its place: the frame's start,
// the module's name for the menu file, and the database folder as caption once connected.
class MainFormPlaceholder final : public TZModuleBaseFrm
{
    Q_OBJECT

public:
    explicit MainFormPlaceholder(QWidget *parent = nullptr);

    void GetApplicationName(std::string &name) override;
    void InitModule() override;
};

} // namespace shipping
