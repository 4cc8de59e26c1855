// Builds a dialog template control by control, for the template files of this folder.
#pragma once

#include "platform/window.h"
#include "records/dialog_ids.h"

// Every control but an auto radio button starts a new group, so each run of radio buttons
// that begins with one marked first is one group.
struct DialogBuilder {
  DialogTemplate t;
  DialogBuilder(int id, const char* caption, int cx, int cy) {
    t.id = id;
    t.caption = caption;
    t.x = 20;
    t.y = 20;
    t.cx = cx;
    t.cy = cy;
  }
  DialogBuilder& add(int kind, int id, const char* text, int x, int y, int cx, int cy,
                     unsigned flags = 0) {
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.flags = flags | (kind == CONTROL_RADIO ? 0u : DC_GROUP);
    t.controls.push_back(c);
    return *this;
  }
  DialogBuilder& label(int id, const char* text, int x, int y, int cx, int cy = 10) {
    return add(CONTROL_STATIC, id, text, x, y, cx, cy);
  }
  DialogBuilder& edit(int id, int x, int y, int cx, int cy = 12) {
    return add(CONTROL_EDIT, id, "", x, y, cx, cy);
  }
  // A colour swatch: a static filled black until its procedure gives it a colour.
  DialogBuilder& swatch(int id, int x, int y, int cx, int cy) {
    add(CONTROL_STATIC, id, "", x, y, cx, cy);
    t.controls.back().fill = 0;
    return *this;
  }
  DialogBuilder& ok_cancel(int x, int y, const char* ok = "OK") {
    add(CONTROL_DEFBUTTON, IDOK, ok, x, y, 50, 14);
    return add(CONTROL_BUTTON, IDCANCEL, "キャンセル", x + 56, y, 50, 14);
  }
};
