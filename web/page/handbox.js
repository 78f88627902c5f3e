// The hand box page's script: draws whatever forms the driver sends over
// its WebSocket and sends a person's input back. Scaled to the width of the
// screen, a phone's too; a held button lets go when the finger or mouse
// leaves it, when the page goes hidden, and when the driver stops hearing
// the heartbeat sent while it is held.
"use strict";
const TWIPS_PER_PIXEL = 15, BEAT_MS = 150, RETRY_MS = 1000, REFUSAL_MS = 5000, MAX_SCALE = 2;
const port = document.body.dataset.socketPort;
const formsBox = document.getElementById("forms");
let socket = null, held = null, beat = null;

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}
function setStatus(text) { document.getElementById("status").textContent = text; }

function connect() {
  const host = location.hostname.includes(":") && !location.hostname.startsWith("[") ? "[" + location.hostname + "]" : location.hostname;
  socket = new WebSocket("ws://" + host + ":" + port + "/");
  socket.onopen = () => setStatus("");
  socket.onmessage = event => receive(JSON.parse(event.data));
  socket.onclose = () => {
    stopHolding(false);
    setStatus("The driver cannot be reached; trying again...");
    setTimeout(connect, RETRY_MS);
  };
}

function receive(message) {
  switch (message.type) {
    case "forms": formsBox.replaceChildren(); message.forms.forEach(drawForm); break;
    case "form": drawForm(message.form); break;
    case "control": updateControl(message.form, message.control); break;
    case "gone": document.getElementById("form:" + message.form)?.remove(); break;
    case "notice": showNotice(message.text, message.kind, {OK: null}); break;
    case "question":
      showNotice(message.text, "question", {Yes: true, No: false}, yes => send({type: "answer", id: message.id, yes}));
      break;
    case "refused":
      setStatus(message.text);
      setTimeout(() => { if (document.getElementById("status").textContent === message.text) setStatus(""); }, REFUSAL_MS);
      break;
  }
}

// A box with its text and a button for each answer; a click on one takes
// the box away and tells answered which.
function showNotice(text, kind, answers, answered = () => {}) {
  const box = document.createElement("div");
  box.className = "notice " + kind;
  const span = document.createElement("span");
  span.textContent = text;
  box.append(span);
  for (const [caption, answer] of Object.entries(answers)) {
    const button = document.createElement("button");
    button.textContent = caption;
    button.onclick = () => { box.remove(); answered(answer); };
    box.append(button);
  }
  document.getElementById("notices").append(box);
}

function px(twips) { return twips / TWIPS_PER_PIXEL + "px"; }

function drawForm(form) {
  let section = document.getElementById("form:" + form.name);
  if (!section) {
    section = document.createElement("section");
    section.className = "form";
    section.id = "form:" + form.name;
    formsBox.append(section);
  }
  const header = document.createElement("header");
  const caption = document.createElement("span");
  caption.textContent = form.caption;
  const close = document.createElement("button");
  close.textContent = "\u00d7";
  close.title = "Close";
  close.onclick = () => send({type: "close", form: form.name});
  header.append(caption, close);
  const viewport = document.createElement("div");
  viewport.className = "viewport";
  const surface = document.createElement("div");
  surface.className = "surface";
  surface.dataset.width = form.width;
  surface.dataset.height = form.height;
  surface.style.width = px(form.width);
  surface.style.height = px(form.height);
  surface.style.background = form.back;
  for (const state of form.controls) surface.append(makeControl(form.name, state));
  viewport.append(surface);
  section.replaceChildren(header, viewport);
  fit();
}

function fit() {
  const room = document.documentElement.clientWidth - 16;
  for (const surface of document.querySelectorAll(".surface")) {
    const width = surface.dataset.width / TWIPS_PER_PIXEL, height = surface.dataset.height / TWIPS_PER_PIXEL;
    const scale = Math.min(MAX_SCALE, room / width);
    surface.style.transform = "scale(" + scale + ")";
    surface.parentElement.style.width = width * scale + "px";
    surface.parentElement.style.height = height * scale + "px";
  }
}
window.addEventListener("resize", fit);

function shape(state) { return state.kind + (state.multiLine ? ":multi" : ""); }

function makeControl(formName, state) {
  let element;
  const input = message => send(Object.assign({form: formName, control: state.name}, message));
  switch (state.kind) {
    case "button":
      element = document.createElement("button");
      element.addEventListener("pointerdown", event => {
        if (event.button !== 0 || element.disabled) return;
        startHolding(formName, state.name);
        input({type: "press"});
      });
      for (const end of ["pointerup", "pointerleave", "pointercancel"])
        element.addEventListener(end, () => {
          if (held && held.form === formName && held.control === state.name) stopHolding(true);
        });
      element.addEventListener("click", () => input({type: "click"}));
      element.addEventListener("contextmenu", event => event.preventDefault());
      break;
    case "check":
    case "option": {
      element = document.createElement("label");
      element.className = "toggle";
      const box = document.createElement("input");
      box.type = state.kind === "check" ? "checkbox" : "radio";
      box.addEventListener("click", event => {
        event.preventDefault();
        input({type: state.kind === "check" ? "toggle" : "select"});
      });
      element.append(box, document.createElement("span"));
      break;
    }
    case "text":
      element = document.createElement(state.multiLine ? "textarea" : "input");
      element.addEventListener("input", () => input({type: "text", value: element.value}));
      break;
    case "slider":
      element = document.createElement("input");
      element.type = "range";
      element.addEventListener("input", () => input({type: "value", value: Number(element.value)}));
      break;
    case "combo":
      element = document.createElement("select");
      element.addEventListener("change", () => input({type: "index", value: element.selectedIndex}));
      break;
    case "picture":
      element = document.createElement("img");
      element.alt = "";
      element.draggable = false;
      element.addEventListener("click", () => { if (element.dataset.clickable === "true") input({type: "click"}); });
      break;
    default:
      element = document.createElement("div");
      element.className = "label";
      element.addEventListener("click", () => { if (element.dataset.clickable === "true") input({type: "click"}); });
  }
  element.id = formName + "." + state.name;
  element.dataset.shape = shape(state);
  applyControl(element, state);
  return element;
}

function applyFont(element, font) {
  element.style.fontFamily = font.name ? "'" + font.name.replace(/'/g, "") + "', 'Liberation Sans Narrow', sans-serif" : "";
  element.style.fontSize = font.points > 0 ? font.points * 96 / 72 + "px" : "";
  element.style.fontWeight = font.bold ? "bold" : "";
}

function applyControl(element, state) {
  const [left, top, width, height] = state.place;
  Object.assign(element.style, {left: px(left), top: px(top), width: px(width), height: px(height),
    color: state.fore, background: state.transparent ? "transparent" : state.back,
    textAlign: state.align, display: state.visible ? "" : "none"});
  applyFont(element, state.font);
  element.title = state.toolTip;
  element.classList.toggle("bordered", state.bordered);
  element.classList.toggle("clickable", state.clickable === true);
  element.dataset.clickable = state.clickable === true;
  switch (state.kind) {
    case "button":
      element.textContent = state.caption;
      element.disabled = !state.enabled;
      break;
    case "check":
    case "option": {
      const box = element.firstChild;
      box.checked = state.kind === "check" ? state.value === 1 : state.value;
      box.indeterminate = state.kind === "check" && state.value === 2;
      box.disabled = !state.enabled;
      element.lastChild.textContent = state.caption;
      break;
    }
    case "text":
      // The echo of what was typed leaves the caret where it is.
      if (element.value !== state.text) element.value = state.text;
      element.readOnly = state.readOnly;
      element.disabled = !state.enabled;
      if (state.multiLine) element.scrollTop = element.scrollHeight;
      break;
    case "slider":
      element.min = state.min;
      element.max = state.max;
      element.value = state.value;
      element.disabled = !state.enabled;
      break;
    case "combo":
      if (Array.from(element.options, o => o.text).join("\n") !== state.items.join("\n"))
        element.replaceChildren(...state.items.map(text => Object.assign(document.createElement("option"), {text})));
      element.selectedIndex = state.index;
      element.disabled = !state.enabled;
      break;
    case "picture":
      if (element.getAttribute("src") !== state.image) element.src = state.image;
      break;
    default:
      element.textContent = state.caption;
  }
}

function updateControl(formName, state) {
  const element = document.getElementById(formName + "." + state.name);
  if (!element) return;
  if (element.dataset.shape !== shape(state)) element.replaceWith(makeControl(formName, state));
  else applyControl(element, state);
}

function startHolding(formName, control) {
  stopHolding(true);
  held = {form: formName, control: control};
  beat = setInterval(() => send({type: "beat"}), BEAT_MS);
}

function stopHolding(tell) {
  if (!held) return;
  if (tell) send({type: "release", form: held.form, control: held.control});
  held = null;
  clearInterval(beat);
}

document.addEventListener("visibilitychange", () => {
  if (document.visibilityState !== "hidden") return;
  stopHolding(false);
  send({type: "hidden"});
});
window.addEventListener("pagehide", () => { stopHolding(false); send({type: "hidden"}); });
window.addEventListener("blur", () => stopHolding(true));

connect();
