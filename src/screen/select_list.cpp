#include "screen/select_list.h"

#include "platform/console.h"
#include "platform/machine.h"
#include "screen/mouse_driver.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

class List {
 public:
  explicit List(const ListDialog& d) : d_(d), shown_(d.shown > 0 ? d.shown : d.count) {}

  int run() {
    open();
    int result = -1;
    for (;;) {
      ListStep step = handle(next_key());
      if (step == ListStep::kChoose || step == ListStep::kCancel) {
        result = step == ListStep::kChoose ? s_.entry() : -1;
        break;
      }
    }
    close();
    return result;
  }

 private:
  void open() {
    attr_ = con::getattr();
    twd_ = d_.frame;
    twd_.back_color = int16_t(d_.back_color);
    twd_.select_color = int16_t(d_.select_color);
    tw_open(&twd_, d_.save_mode);
    con::textattr(0);
    if (d_.title) {
      con::gotoxy(2, 1);
      con::cputs(d_.title);
    }
    if (Mousef == 1) {
      const WINDOW& w = twd_.wd;
      MOUSE_AREA(w.x_base, w.y_base, w.x_base + w.x_width, w.y_base + w.y_width - d_.pointer_margin);
      MOUSE_XY(w.x_base, w.y_base);
      MOUSE_CURSOL(1);
    }
    show(0);
    if (d_.start_line > 0) highlight(d_.start_line);
  }

  void close() {
    if (Mousef == 1) {
      MOUSE_AREA(0, 0, 639, 399);
      clear_mouse_buffer();
    }
    tw_close(&twd_);
    con::textattr(attr_);
  }

  void show(int base) {
    s_.base = base;
    if (d_.draw) {
      d_.draw(base);
      return;
    }
    if (!d_.labels) return;
    con::textattr(d_.label_attr);
    for (int l = 1; l <= shown_ && base + l - 1 < d_.count; ++l) {
      con::gotoxy(2, l + 1);
      con::clreol();  // a shorter label does not leave the end of a longer one
      con::cputs(d_.labels[base + l - 1]);
    }
  }

  void highlight(int l) {
    s_.line = l;
    tw_select(&twd_, l);
  }
  void scroll(int base) {
    show(base);
    tw_select(&twd_, s_.line);
  }
  void down() {
    if (s_.base + s_.line >= d_.count) return;  // no entry below
    if (s_.line < shown_) highlight(s_.line + 1);
    else scroll(s_.base + 1);
  }
  void up() {
    if (s_.base + s_.line <= d_.top_line) return;
    if (s_.line > 1 || s_.base == 0) highlight(s_.line - 1);
    else scroll(s_.base - 1);
  }
  // Pointer movement over window line l (0 the title row).
  void hover(int l) {
    bool entry = l >= 1 && l <= shown_ && s_.base + l <= d_.count;
    if (d_.edge_hover) {
      if (l == 0 && s_.base > 0) up();
      else if (l == shown_ + 1) down();
      else if (entry) highlight(l);
    } else if (l == 0 || entry) {
      highlight(l);
    }
  }

  // The next key, or the key a mouse press stands for; movement is handled
  // on the way.
  int next_key() {
    for (;;) {
      const uint64_t seen = platform::input_serial();
      if (con::kbhit()) return con::getch();
      if (Mousef == 1) {
        int m = mouse_select(twd_.wd.y_base);
        if (m == -1 || m == -2) return press(m);
        if (m > 0) hover(m - 1);
      }
      platform::machine().wait_idle(50, seen);
    }
  }
  int press(int button) {
    if (d_.on_press) return d_.on_press(button, s_);
    return s_.line > 0 ? list_key::kEnter : list_key::kEsc;
  }

  ListStep handle(int key) {
    ListStep step = d_.on_key ? d_.on_key(key, s_) : ListStep::kPass;
    if (step != ListStep::kPass) return step;
    switch (key) {
      case list_key::kDown: down(); break;
      case list_key::kUp: up(); break;
      case list_key::kEnter: return s_.line > 0 ? ListStep::kChoose : ListStep::kCancel;
      case list_key::kEsc: return ListStep::kCancel;
      default: break;
    }
    return ListStep::kStay;
  }

  const ListDialog& d_;
  const int shown_;
  TWINDOW twd_;
  ListState s_;
  int attr_ = 0;
};

}  // namespace

int run_list(const ListDialog& d) { return List(d).run(); }

}  // namespace stepstaff
