// Where the hand box page draws each control of a form, from the form's
// data alone (its size, its areas, its controls' twip places and kinds):
// at desktop width the window as it is, scaled to the screen; on a narrow
// screen each of its areas below the other, as large as the screen allows.
// An area whose every control is then at least TOUCH_PX high is drawn as
// it is; any other is laid out again in rows (controls side by side whose
// middles share a height), each row as wide as the screen and at least
// TOUCH_PX high, the controls at their places across it.
"use strict";
const TWIPS_PER_PIXEL = 15;
const MAX_SCALE = 2;          // a window at desktop width grows at most this much
const NARROW_PX = 700;        // a screen narrower than this (a phone) lays areas out for touch
const TOUCH_PX = 44;          // the least height of a control a finger uses
const MAX_TOUCH_SCALE = 2.5;  // an area on a narrow screen grows at most this much
const PAD_TWIPS = 90;         // around an area's controls
const ROW_GAP_TWIPS = 60;     // between two rows

function px(twips) { return twips / TWIPS_PER_PIXEL + "px"; }

function roomWidth() { return document.documentElement.clientWidth - 16; }

function narrowScreen() { return document.documentElement.clientWidth < NARROW_PX; }

const touchKinds = new Set(["button", "check", "option", "text", "slider", "combo"]);
function touched(state) { return touchKinds.has(state.kind) || (state.kind === "label" && state.clickable === true); }

function middleY(state) { return state.place[1] + state.place[3] / 2; }

// A piece is one drawn surface: a rectangle of the form (twips), its
// scale, and its controls with their places within it.
function windowPiece(form, states) {
  const scale = Math.min(MAX_SCALE, roomWidth() / (form.width / TWIPS_PER_PIXEL));
  return {key: "window", rect: [0, 0, form.width, form.height], scale,
    items: states.map(state => ({state, place: state.place}))};
}

function areasOf(form) {
  return form.areas.length ? form.areas : [{name: "window", place: [0, 0, form.width, form.height]}];
}

// The area a control's middle lies in, else the nearest.
function areaOf(areas, state) {
  const [left, top, width, height] = state.place, x = left + width / 2, y = top + height / 2;
  const distance = area => {
    const [al, at, aw, ah] = area.place;
    return Math.hypot(Math.max(al - x, 0, x - al - aw), Math.max(at - y, 0, y - at - ah));
  };
  return areas.reduce((best, area) => (distance(area) < distance(best) ? area : best));
}

// What the window shows at its size now (narrowed or widened, basic or
// advanced): the controls whose middle lies within it.
function within(form, state) {
  const [left, top, width, height] = state.place;
  return left + width / 2 < form.width && top + height / 2 < form.height;
}

function areaPieces(form, states) {
  const areas = areasOf(form), inside = states.filter(state => within(form, state));
  const pieces = [];
  for (const area of areas) {
    const members = inside.filter(state => areaOf(areas, state) === area);
    if (members.length) pieces.push(...piecesOfArea(area, members));
  }
  return pieces;
}

function piecesOfArea(area, members) {
  const x0 = Math.max(0, Math.min(...members.map(s => s.place[0])) - PAD_TWIPS);
  const x1 = Math.max(...members.map(s => s.place[0] + s.place[2])) + PAD_TWIPS;
  const scale = Math.min(MAX_TOUCH_SCALE, roomWidth() / ((x1 - x0) / TWIPS_PER_PIXEL));
  const touchTwips = Math.ceil(TOUCH_PX / scale * TWIPS_PER_PIXEL);
  if (members.every(s => !touched(s) || s.place[3] >= touchTwips)) {
    const y0 = Math.max(0, Math.min(...members.map(s => s.place[1])) - PAD_TWIPS);
    const y1 = Math.max(...members.map(s => s.place[1] + s.place[3])) + PAD_TWIPS;
    return [{key: area.name, rect: [x0, y0, x1 - x0, y1 - y0], scale,
      items: members.map(state => ({state, place: shifted(state.place, x0, y0)}))}];
  }
  return rowsOf(members).map((row, n) => rowPiece(area.name + "." + n, row, x0, x1 - x0, scale, touchTwips));
}

function shifted([left, top, width, height], x0, y0) { return [left - x0, top - y0, width, height]; }

// Controls side by side: the middle of one lies within the height of the other.
function sameRow(a, b) {
  const within = (state, y) => y >= state.place[1] && y <= state.place[1] + state.place[3];
  return within(a, middleY(b)) || within(b, middleY(a));
}

function rowsOf(members) {
  const rows = [];
  for (const state of members.slice().sort((a, b) => middleY(a) - middleY(b))) {
    const row = rows[rows.length - 1];
    if (row && sameRow(row[0], state)) row.push(state);
    else rows.push([state]);
  }
  return rows;
}

// Each control keeps its left and width; one a finger uses is at least
// touch height; all are centred in the row's height.
function rowPiece(key, row, x0, width, scale, touchTwips) {
  const heightOf = state => (touched(state) ? Math.max(state.place[3], touchTwips) : state.place[3]);
  const height = Math.max(...row.map(heightOf)) + ROW_GAP_TWIPS;
  return {key, rect: [x0, 0, width, height], scale, items: row.map(state => {
    const [left, , w] = state.place, h = heightOf(state);
    return {state, place: [left - x0, (height - h) / 2, w, h]};
  })};
}

function piecesFor(form, states) {
  return narrowScreen() ? areaPieces(form, states) : [windowPiece(form, states)];
}

// Draws the form's controls (elements by name) on its pieces, in body:
// surfaces are made again only when the pieces are others, so a control
// being typed into keeps its place and its caret.
function layOut(body, form, states, elements) {
  const shown = states.filter(state => state.visible);
  const pieces = piecesFor(form, shown);
  const signature = JSON.stringify(pieces.map(p => [p.key, p.items.map(i => i.state.name)]));
  if (body.dataset.pieces !== signature) {
    body.replaceChildren(...pieces.map(() => makeSurface(form.back)));
    body.dataset.pieces = signature;
  }
  const placed = new Set();
  pieces.forEach((piece, n) => {
    const surface = sizeSurface(body.children[n], piece);
    body.children[n].classList.toggle("next", n > 0 && areaName(pieces[n - 1]) !== areaName(piece));
    for (const {state, place} of piece.items) {
      const element = elements.get(state.name);
      if (element.parentElement !== surface) surface.append(element);
      const [left, top, width, height] = place;
      Object.assign(element.style, {left: px(left), top: px(top), width: px(width), height: px(height), display: ""});
      placed.add(state.name);
    }
  });
  // Hidden controls wait, undrawn, where an update finds them.
  const keeper = body.querySelector(".surface") || body.appendChild(makeSurface(form.back)).firstChild;
  for (const [name, element] of elements) {
    if (placed.has(name)) continue;
    element.style.display = "none";
    if (!body.contains(element)) keeper.append(element);
  }
}

function areaName(piece) { return piece.key.split(".")[0]; }

function makeSurface(back) {
  const area = document.createElement("div");
  area.className = "area";
  area.style.background = back;
  const surface = document.createElement("div");
  surface.className = "surface";
  area.append(surface);
  return area;
}

function sizeSurface(area, piece) {
  const surface = area.firstChild;
  const [, , width, height] = piece.rect;
  Object.assign(surface.style, {width: px(width), height: px(height), transform: "scale(" + piece.scale + ")"});
  area.style.width = width / TWIPS_PER_PIXEL * piece.scale + "px";
  area.style.height = height / TWIPS_PER_PIXEL * piece.scale + "px";
  return surface;
}
