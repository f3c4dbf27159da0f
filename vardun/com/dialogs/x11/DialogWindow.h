#pragma once
// Base of our own modal dialogs: a top-level X11 window on a display connection of its own, painted
// with cairo (off screen, then copied to the window), with a modal event loop on the calling thread.
// Subclasses lay out, paint and answer keys and clicks; they end the loop with `finish`.
//
// Threads: one dialog runs entirely on the thread that calls `run` (the window thread in practice).
// While it runs our X error handler is installed; the previous one is restored afterwards.

#include <cairo.h>

#include <memory>
#include <string>

namespace vardun::com::x11 {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const Rect&) const = default;
};

/// A key as the dialogs see it: the X keysym, the text it types (UTF-8, may be empty), and modifiers.
struct DialogKey {
    unsigned long keysym = 0;
    std::string text;
    bool control = false;
    bool shift = false;
};

class DialogWindow {
public:
    virtual ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    /// Shows the dialog and runs its loop until `finish`; returns the result given there. Returns
    /// `failure` at once when no display can be opened or the window cannot be created.
    int run(int failure);

    // Drawing helpers shared by the dialogs; the font is the dialogs' one face.
    static constexpr double kFontSize = 11.0;
    static double textWidth(cairo_t* cr, const std::string& text);
    static void drawText(cairo_t* cr, const std::string& text, double x, double baseline, double r = 0, double g = 0, double b = 0);
    static void drawButton(cairo_t* cr, const Rect& rect, const std::string& label, bool focused, bool isDefault);

protected:
    DialogWindow(std::string title, int width, int height);

    virtual void paint(cairo_t* cr) = 0;
    virtual void onKey(const DialogKey& key) = 0;
    virtual void onButton(int x, int y, int button, bool doubleClick) = 0;
    /// The window manager's close button; the default cancels with `cancelResult`.
    virtual void onClose() { finish(m_cancelResult); }

    void finish(int result);
    void setCancelResult(int result) { m_cancelResult = result; }
    /// Asks for a repaint after the current event.
    void repaint() { m_dirty = true; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// A cairo context on a scratch surface, for measuring text outside of `paint`.
    cairo_t* measuringContext();

private:
    struct Native;
    void paintWindow();

    std::string m_title;
    int m_width;
    int m_height;
    int m_result = 0;
    int m_cancelResult = 0;
    bool m_done = false;
    bool m_dirty = true;
    std::unique_ptr<Native> m_native;
    cairo_surface_t* m_scratch = nullptr;
    cairo_t* m_measure = nullptr;
};

}  // namespace vardun::com::x11
