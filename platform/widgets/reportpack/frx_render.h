// Painting prepared pages: on a picture for the preview and the tests, on a
// printer page by page. Both draw through the same routine, so the preview
// shows what the printer prints.
#pragma once

#include <QImage>

#include "platform/widgets/reportpack/frx_engine.h"

class QPainter;
class QPrinter;

// Paints page Index of Pages with the painter, whose device pixels are
// Scale times the model's pixels (96 per inch).
void PaintPreparedPage(QPainter& Painter, const TfrxPreviewPages& Pages, int Index, double Scale);
// The page as a white picture at Zoom times 96 pixels per inch.
QImage RenderPreparedPage(const TfrxPreviewPages& Pages, int Index, double Zoom = 1);
// Every page on the printer, each at its own paper size.
void PrintPreparedPages(const TfrxPreviewPages& Pages, QPrinter& Printer);
