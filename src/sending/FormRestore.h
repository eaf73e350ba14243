#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace office {

// Takes the program's visible stay-on-top forms out of the way while an outside module runs
// and gives them back (bounds and focus of the active form) when it goes.
class TFormRestore final
{
public:
    TFormRestore();
    ~TFormRestore();
    TFormRestore(const TFormRestore &) = delete;
    TFormRestore &operator=(const TFormRestore &) = delete;

    int MovedCount() const { return static_cast<int>(m_moved.size()); }

private:
    struct Moved
    {
        QPointer<QWidget> form;
        QRect bounds;
    };
    QPointer<QWidget> m_active; // kept only when it is a visible, not minimised window
    std::vector<Moved> m_moved;
};

} // namespace office
