// Outlines shared by the skin and its mask, and small cairo helpers.
#pragma once

#include <cairo.h>

#include <vector>

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// The device's outline, the screen glass and the cable over the glass.
void bodyPath(cairo_t* cr);
void glassPath(cairo_t* cr);
void cablePath(cairo_t* cr);
constexpr double cableWidth = 8.0;
void setRgb(cairo_t* cr, int rgb, double alpha = 1.0);
// Three box blurs of a coverage map (about a Gaussian of the radius).
void blurCoverage(std::vector<double>& a, int w, int h, int radius);
