// The laser settings of one item. A trivially copyable record; a
// default-constructed one holds the defaults every new item starts with.
#pragma once

#include <type_traits>

struct PrintSettings {
    enum RasterizationMode { OneBitPerPixel = 0, Levels = 1 };
    enum DitheringMode { Threshold = 0, Ordered8x8 = 1, ErrorDiffusion = 2, Random = 3 };
    enum TextureFilter { Nearest = 0, Bilinear = 1 };

    double extraValue = 1.0; // sent to the driver by the tool-path planner
    double frequency = 1600; // laser pulse frequency
    double power = 10;       // percent
    double speed = 10;       // percent
    bool rasterize = false;
    bool alsoCut = false;    // a rasterized item is also cut along its outline
    bool invertColors = false;
    int rasterizationMode = OneBitPerPixel;
    int ditheringMode = Threshold;
    int textureFilter = Nearest; // other values sample black
};

static_assert(std::is_trivially_copyable_v<PrintSettings>);
