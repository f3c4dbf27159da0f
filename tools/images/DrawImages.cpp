// Draws the module's built-in images into resources/images/ (run by hand when an image changes):
//   g++ -std=c++20 tools/images/DrawImages.cpp $(pkg-config --cflags --libs cairo) -o /tmp/drawImages
//   /tmp/drawImages resources/images
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits a 0xRRGGBB value into channels from 0 to 1: 0xef6c00 gives 239, 108 and 0, or about 0.94,
// 0.42 and 0. The colour stays the current source until another call replaces it.
void rgb(cairo_t* cr, unsigned colour, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0, alpha);
}

// Adds the outline to the path without painting it; the caller sets a colour and fills. The arcs
// run clockwise from the top right corner, and cairo joins each to the one before with a straight
// line, which forms the sides.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Starts without a current point; otherwise the first arc would be joined by a line to
    // wherever the path last ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Centres the visible ink of the string on (cx, cy), not its baseline or advance width. Font and
// size must be set before measuring, since the extents depend on both.
void text(cairo_t* cr, const char* s, double cx, double cy, double size, unsigned colour, bool bold = true)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    rgb(cr, colour);
    // The bearings lead from the drawing origin to the ink box. With width 20, x bearing 1 and cx
    // 100 the origin is 89, so the ink spans 90 to 110.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, s);
}

// A round node badge with a coloured rim, the common frame of the processor icons.
void badge(cairo_t* cr, double size, unsigned fill, unsigned rim)
{
    // For size 32 the centre is 16 and the radius 14; the rim, 2 wide, covers radii 13 to 15 and
    // leaves one pixel free at the edge.
    const double c = size / 2;
    cairo_arc(cr, c, c, c - 2, 0, 2 * kPi);
    rgb(cr, fill);
    // Keeps the path so that the stroke below can draw the rim on the same circle; the stroke then
    // clears it for the caller's own shapes.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    rgb(cr, rim);
    cairo_stroke(cr);
}

// The coordinates are fixed for a 16 by 16 image. Callers choose the fill, while the outline
// colour is the same for all.
void folder(cairo_t* cr, unsigned colour)
{
    rgb(cr, colour);
    cairo_move_to(cr, 1.5, 4);
    cairo_line_to(cr, 6, 4);
    cairo_line_to(cr, 7.5, 5.5);
    cairo_line_to(cr, 14.5, 5.5);
    cairo_line_to(cr, 14.5, 13.5);
    cairo_line_to(cr, 1.5, 13.5);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    rgb(cr, 0x7a5a10);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws an arrow pointing right, so x1 must lie well to the right of x0. The shaft stops 5 short
// of the tip and the head starts 8 short, an overlap that hides the joint: for 7 to 25 the shaft
// ends at 20 and the head begins at 17.
void arrow(cairo_t* cr, double x0, double x1, double y, unsigned colour)
{
    rgb(cr, colour);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1 - 5, y);
    cairo_stroke(cr);
    cairo_move_to(cr, x1, y);
    cairo_line_to(cr, x1 - 8, y - 6);
    cairo_line_to(cr, x1 - 8, y + 6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Runs one drawing callback on a new, fully transparent surface and saves it as id_name.png, such
// as 210_entry.png. Pixels the callback leaves alone stay transparent. A failed save is reported
// and the remaining images are still drawn.
void write(const std::string& dir, int id, const char* name, int w, int h, const std::function<void(cairo_t*)>& draw)
{
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr);
    // The context goes first, as drawing is finished; the surface must live until the PNG has been
    // written.
    cairo_destroy(cr);
    const std::string path = dir + "/" + std::to_string(id) + "_" + name + ".png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv)
{
    // The default is relative to the working directory, so without an argument the program has to
    // be started from the project root.
    const std::string dir = argc > 1 ? argv[1] : "resources/images";
    // The badge comes first here and in the other round icons, because its opaque fill would cover
    // a symbol drawn earlier.
    write(dir, 210, "entry", 32, 32, [](cairo_t* cr) { badge(cr, 32, 0xe8f5e9, 0x2e7d32); arrow(cr, 7, 25, 16, 0x2e7d32); });
    write(dir, 220, "logo", 200, 60, [](cairo_t* cr) {
        roundRect(cr, 1, 1, 198, 58, 10);
        rgb(cr, 0x263238);
        cairo_fill(cr);
        text(cr, "Corvane", 100, 30, 30, 0xeceff1);
    });
    write(dir, 230, "plugin", 32, 32, [](cairo_t* cr) {
        roundRect(cr, 3, 6, 26, 20, 4);
        rgb(cr, 0x5c6bc0);
        cairo_fill(cr);
        rgb(cr, 0xffffff);
        // Three pins at x 8, 15 and 22, above and below. The upper ones end at 7 and the lower
        // ones start at 25, so both reach one pixel into the body, which spans 6 to 26.
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, 8 + i * 7, 2, 3, 5);
            cairo_rectangle(cr, 8 + i * 7, 25, 3, 5);
        }
        cairo_fill(cr);
    });
    write(dir, 240, "e", 16, 16, [](cairo_t* cr) { badge(cr, 16, 0xfff3e0, 0xef6c00); text(cr, "e", 8, 7.5, 11, 0xef6c00); });
    write(dir, 250, "tavik-floor", 64, 64, [](cairo_t* cr) {
        rgb(cr, 0xdfe3e6);
        cairo_paint(cr);
        rgb(cr, 0xc9ced2);
        cairo_set_line_width(cr, 1);
        // The half-pixel offset puts a line of width 1 on exactly one row or column instead of
        // blurring it over two. The lines for i = 64 fall outside the image, so copies laid side
        // by side keep an even 16-pixel grid.
        for (int i = 0; i <= 64; i += 16) {
            cairo_move_to(cr, i + 0.5, 0);
            cairo_line_to(cr, i + 0.5, 64);
            cairo_move_to(cr, 0, i + 0.5);
            cairo_line_to(cr, 64, i + 0.5);
        }
        cairo_stroke(cr);
    });
    write(dir, 260, "midiReceiver", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xf3e5f5, 0x7b1fa2);
        rgb(cr, 0x7b1fa2);
        const double pins[5][2] = {{10, 16}, {22, 16}, {12, 11}, {20, 11}, {16, 9}};
        for (const auto& p : pins) {
            cairo_arc(cr, p[0], p[1], 1.8, 0, 2 * kPi);
            // Filling inside the loop clears the path, so the next circle is not joined to this
            // one.
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 14, 21, 4, 3);
        cairo_fill(cr);
    });
    write(dir, 270, "volume_node", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xe3f2fd, 0x1565c0);
        rgb(cr, 0x1565c0);
        cairo_move_to(cr, 7, 13);
        cairo_line_to(cr, 11, 13);
        cairo_line_to(cr, 17, 8);
        cairo_line_to(cr, 17, 24);
        cairo_line_to(cr, 11, 19);
        cairo_line_to(cr, 7, 19);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, 17, 16, 5, -kPi / 4, kPi / 4);
        // Stroked before the second arc is added, or a line would connect the end of this one to
        // the start of the next.
        cairo_stroke(cr);
        cairo_arc(cr, 17, 16, 8.5, -kPi / 4, kPi / 4);
        cairo_stroke(cr);
    });
    write(dir, 280, "folder", 16, 16, [](cairo_t* cr) { folder(cr, 0xf2c94c); });
    write(dir, 290, "adsr_trigger", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xe0f2f1, 0x00796b);
        rgb(cr, 0x00796b);
        cairo_set_line_width(cr, 2);
        // y grows downwards, so 8 is the peak of this curve and 22 its base.
        cairo_move_to(cr, 6, 22);
        cairo_line_to(cr, 11, 8);
        cairo_line_to(cr, 15, 14);
        cairo_line_to(cr, 21, 14);
        cairo_line_to(cr, 26, 22);
        cairo_stroke(cr);
    });
    write(dir, 300, "processor", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xeceff1, 0x455a64);
        rgb(cr, 0x455a64);
        cairo_rectangle(cr, 10, 10, 12, 12);
        cairo_fill(cr);
    });
    write(dir, 310, "step_adapter", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xfffde7, 0xf9a825);
        rgb(cr, 0xf57f17);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 6, 22);
        cairo_line_to(cr, 12, 22);
        cairo_line_to(cr, 12, 16);
        cairo_line_to(cr, 19, 16);
        cairo_line_to(cr, 19, 10);
        cairo_line_to(cr, 26, 10);
        cairo_stroke(cr);
    });
    write(dir, 320, "channel_split", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xfce4ec, 0xc2185b);
        rgb(cr, 0xc2185b);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 6, 16);
        cairo_line_to(cr, 14, 16);
        cairo_line_to(cr, 24, 9);
        // Returns to the junction so that the second branch starts there; both branches are then
        // painted by one stroke.
        cairo_move_to(cr, 14, 16);
        cairo_line_to(cr, 24, 23);
        cairo_stroke(cr);
    });
    write(dir, 330, "exit", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xffebee, 0xc62828);
        arrow(cr, 7, 25, 16, 0xc62828);
        rgb(cr, 0xc62828);
        // Spans x 24 to 26.5 and so covers the arrow's tip at 25, making the arrow end in the bar.
        cairo_rectangle(cr, 24, 9, 2.5, 14);
        cairo_fill(cr);
    });
    write(dir, 340, "knob", 30, 30, [](cairo_t* cr) {
        // The small inner circle sits up and left of the knob's centre, which puts the light end
        // of the gradient there like a highlight.
        auto* gradient = cairo_pattern_create_radial(11, 10, 2, 15, 15, 14);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.85, 0.87, 0.9);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.45, 0.48, 0.52);
        cairo_arc(cr, 15, 15, 13, 0, 2 * kPi);
        cairo_set_source(cr, gradient);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern, so this one can be dropped while the
        // pattern is still the source.
        cairo_pattern_destroy(gradient);
        rgb(cr, 0x37474f);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 15, 15);
        cairo_line_to(cr, 15, 5);
        cairo_stroke(cr);
    });
    write(dir, 350, "bkgrey", 64, 64, [](cairo_t* cr) {
        rgb(cr, 0x9ea4a9);
        cairo_paint(cr);
        rgb(cr, 0x8f959a);
        // Odd rows start at x 4, even rows at 0, giving staggered dots 8 apart. Eight rows fill
        // the 64 pixels, so the pattern continues without a break when repeated.
        for (int y = 0; y < 64; y += 8)
            for (int x = (y / 8) % 2 * 4; x < 64; x += 8) {
                cairo_rectangle(cr, x, y, 1, 1);
            }
        cairo_fill(cr);
    });
    write(dir, 360, "peak_tracker", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xf1f8e9, 0x558b2f);
        rgb(cr, 0x558b2f);
        // The bars share a base at y 24 and grow by 3.5: heights 3.5, 7, 10.5 and 14. The top is
        // the base minus the height, because a rectangle is placed by its upper left corner.
        for (int i = 0; i < 4; ++i)
            cairo_rectangle(cr, 8 + i * 4.5, 24 - (i + 1) * 3.5, 3, (i + 1) * 3.5);
        cairo_fill(cr);
        cairo_rectangle(cr, 7, 7, 18, 1.5);
        cairo_fill(cr);
    });
    write(dir, 370, "warning_icon", 16, 16, [](cairo_t* cr) {
        rgb(cr, 0xf9a825);
        cairo_move_to(cr, 8, 1.5);
        cairo_line_to(cr, 15, 14.5);
        cairo_line_to(cr, 1, 14.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        text(cr, "!", 8, 9.5, 10, 0x212121);
    });
    write(dir, 380, "plus", 16, 16, [](cairo_t* cr) {
        badge(cr, 16, 0x43a047, 0x2e7d32);
        rgb(cr, 0xffffff);
        // The two bars overlap in the middle. Under cairo's default winding rule the overlap stays
        // filled; an even-odd rule would leave a hole there.
        cairo_rectangle(cr, 7, 4, 2, 8);
        cairo_rectangle(cr, 4, 7, 8, 2);
        cairo_fill(cr);
    });
    write(dir, 390, "hfolder", 16, 16, [](cairo_t* cr) { folder(cr, 0xffe082); });
    write(dir, 400, "packet", 16, 16, [](cairo_t* cr) {
        roundRect(cr, 2, 4, 12, 8, 2);
        rgb(cr, 0x8d6e63);
        cairo_fill(cr);
        rgb(cr, 0xd7ccc8);
        cairo_rectangle(cr, 7, 4, 2, 8);
        cairo_fill(cr);
    });
    write(dir, 410, "iplug", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xede7f6, 0x512da8);
        // The tip ends at 18, one pixel short of the block that starts at 19.
        arrow(cr, 6, 18, 16, 0x512da8);
        rgb(cr, 0x512da8);
        cairo_rectangle(cr, 19, 9, 7, 14);
        cairo_fill(cr);
    });
    write(dir, 420, "oSwitch", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xe1f5fe, 0x0277bd);
        rgb(cr, 0x0277bd);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 6, 16);
        cairo_line_to(cr, 12, 16);
        cairo_line_to(cr, 22, 10);
        cairo_stroke(cr);
        cairo_arc(cr, 24, 10, 2, 0, 2 * kPi);
        // Cairo joins this circle to the previous one along x 26, and closing the path for the
        // fill returns along the same line. It encloses no area, so two separate dots appear.
        cairo_arc(cr, 24, 22, 2, 0, 2 * kPi);
        cairo_fill(cr);
    });
    write(dir, 430, "vstPlugNode", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xe8eaf6, 0x283593);
        text(cr, "VST", 16, 16, 10, 0x283593);
    });
    write(dir, 440, "inf_icon", 16, 16, [](cairo_t* cr) { badge(cr, 16, 0x1e88e5, 0x1565c0); text(cr, "i", 8, 8, 11, 0xffffff); });
    write(dir, 450, "remoteChReceiver", 32, 32, [](cairo_t* cr) {
        badge(cr, 32, 0xfbe9e7, 0xd84315);
        rgb(cr, 0xd84315);
        cairo_set_line_width(cr, 2);
        for (int i = 1; i <= 3; ++i) {
            // Quarter arcs of radius 4.5, 9 and 13.5 around one point, cut short by 0.2 radians at
            // both ends. Stroking each in turn keeps them unconnected.
            cairo_arc(cr, 10, 22, i * 4.5, -kPi / 2 + 0.2, -0.2);
            cairo_stroke(cr);
        }
        cairo_arc(cr, 10, 22, 2, 0, 2 * kPi);
        cairo_fill(cr);
    });
    return 0;
}
