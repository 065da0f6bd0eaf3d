// The dark look of the standard controls: palette and style on a widget and its children, and
// the program's tool tips, checked as drawn.
#include "platform/DarkPalette.h"
#include "support/DarkLook.h"
#include "support/Wait.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DarkPalette, WidgetAndChildrenGetThePaletteOnOneStyle)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("完成"));
    layout->addWidget(field);
    layout->addWidget(button);
    DarkPalette::apply(&window);

    const QPalette dark = DarkPalette::palette();
    for (QWidget* w : {&window, static_cast<QWidget*>(field), static_cast<QWidget*>(button)}) {
        EXPECT_EQ(w->style()->name(), QStringLiteral("fusion")) << w->metaObject()->className();
        EXPECT_EQ(w->palette().color(QPalette::Window), dark.color(QPalette::Window));
        EXPECT_EQ(w->palette().color(QPalette::ButtonText), dark.color(QPalette::ButtonText));
    }
    // Dark behind light text, and the disabled text dimmed.
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 40);
    EXPECT_GT(dark.color(QPalette::WindowText).lightness(), 200);
    EXPECT_LT(dark.color(QPalette::Disabled, QPalette::Text).alphaF(), dark.color(QPalette::Text).alphaF());
}

TEST(DarkPalette, EveryDarkWidgetSharesOneStyleThatOutlivesThem)
{
    // A context menu is made and dropped on every right click: the style is not made again.
    auto first = std::make_unique<QMenu>();
    DarkPalette::apply(first.get());
    QPointer<QStyle> style = first->style();
    first.reset();
    ASSERT_FALSE(style.isNull());
    QMenu second;
    DarkPalette::apply(&second);
    EXPECT_EQ(second.style(), style.data());
    EXPECT_EQ(second.style()->name(), QStringLiteral("fusion"));
}

TEST(DarkPalette, MenuIsDrawnDark)
{
    QMenu plain;
    plain.addAction(QStringLiteral("立即刷新"));
    QMenu dark;
    dark.addAction(QStringLiteral("立即刷新"));
    DarkPalette::apply(&dark);
    for (QMenu* menu : {&plain, &dark}) {
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
    }
    // Qt's default look is light; the dark one is near black.
    EXPECT_GT(DarkLook::backgroundLightness(plain), 150);
    EXPECT_LT(DarkLook::backgroundLightness(dark), 50);
    plain.close();
    dark.close();
}

// Shows the anchor's tool tip as a hover would; the label drawing it, or null.
QWidget* showToolTip(QWidget& anchor)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), anchor.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&anchor, &help);
    QWidget* tip = nullptr;
    waitUntil([&tip] { return (tip = DarkLook::visibleToolTip()) != nullptr; });
    return tip;
}

// Removes the tool tip's label at once (Qt's own hiding waits on a timer), so the next one is
// made anew.
bool hideToolTip()
{
    delete DarkLook::visibleToolTip();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel"))
            return false;
    }
    return true;
}

TEST(DarkPalette, ToolTipsAreDrawnDark)
{
    QWidget anchor;
    anchor.setToolTip(QStringLiteral("赛事管理"));
    anchor.resize(40, 40);
    anchor.show();

    const QPalette before = QToolTip::palette();
    QWidget* tip = showToolTip(anchor);
    ASSERT_NE(tip, nullptr);
    EXPECT_GT(DarkLook::backgroundLightness(*tip), 150) << "Qt's own tool tips are light";
    ASSERT_TRUE(hideToolTip());

    DarkPalette::applyToToolTips();
    tip = showToolTip(anchor);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("赛事管理"));
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase),
              DarkPalette::palette().color(QPalette::ToolTipBase));
    EXPECT_LT(DarkLook::backgroundLightness(*tip), 50);
    ASSERT_TRUE(hideToolTip());
    QToolTip::setPalette(before);
}

} // namespace
