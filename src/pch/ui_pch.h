// Stable Qt and standard headers shared by the widget code; no project headers here.
#pragma once

#include "core_pch.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QWidget>
