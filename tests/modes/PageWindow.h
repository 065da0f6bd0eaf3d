#pragma once
// A mode page on screen as the content area holds it: at the top of a column in a window as wide
// as the content column, which keeps its size whatever the page asks.
#include "support/Wait.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

inline std::unique_ptr<QWidget> pageWindow(QWidget* page, int height)
{
    auto window = std::make_unique<QWidget>();
    window->resize(303, height);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(page);
    column->addStretch(1);
    window->show();
    settle();
    return window;
}
