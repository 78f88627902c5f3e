// The hand box page's script: draws whatever forms the driver sends over
// its WebSocket (where, layout.js decides) and sends a person's input back,
// and shows the driver's state above them. A held button shows pressed and
// lets go when the finger or mouse leaves it, when the page goes hidden,
// and when the driver stops hearing the heartbeat sent while it is held.
// While the driver cannot be reached, every control is greyed out. The
// Stop beside the state line stops whatever moves; it stands out while
// something does.
"use strict";
const BEAT_MS = 150, RETRY_MS = 1000, REFUSAL_MS = 5000;
const port = document.body.dataset.socketPort;
const formsBox = document.getElementById("forms");
const stopButton = document.getElementById("stop");
let socket = null, held = null, beat = null;

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}
function setStatus(text) { document.getElementById("status").textContent = text; }

function connect() {
  const host = location.hostname.includes(":") && !location.hostname.startsWith("[") ? "[" + location.hostname + "]" : location.hostname;
  socket = new WebSocket("ws://" + host + ":" + port + "/");
  socket.onmessage = event => receive(JSON.parse(event.data));
  socket.onclose = () => {
    stopHolding(false);
    showGone();
    setTimeout(connect, RETRY_MS);
  };
}

function showLine(text, kind) {
  const line = document.getElementById("state");
  line.textContent = text;
  line.className = kind;
  stopButton.classList.toggle("moving", kind === "moving");
}

function showGone() {
  formsBox.inert = true;
  document.body.classList.add("gone");
  showLine("Driver gone: it cannot be reached; trying again...", "gone");
}

function showState(state) {
  if (state.connecting) return showLine("Connecting to the focuser...", "connecting");
  if (!state.linked) return showLine("Not linked" + (state.failure ? ": " + state.failure : ""), state.failure ? "failed" : "unlinked");
  const parts = [state.moving ? "Moving" : "Linked"];
  if (state.clients > 0) parts.push(state.clients + (state.clients === 1 ? " client" : " clients") + " linked");
  showLine(parts.join(" \u00b7 "), state.moving ? "moving" : "linked");
}

function receive(message) {
  switch (message.type) {
    case "forms":
      formsBox.inert = false;
      document.body.classList.remove("gone");
      formsBox.replaceChildren();
      message.forms.forEach(drawForm);
      break;
    case "state": showState(message); break;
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
  const body = document.createElement("div");
  body.className = "body";
  section.replaceChildren(header, body);
  section.drawn = {form, states: new Map(), elements: new Map()};
  for (const state of form.controls) {
    section.drawn.states.set(state.name, state);
    section.drawn.elements.set(state.name, makeControl(form.name, state));
  }
  reflow(section);
}

function reflow(section) {
  const {form, states, elements} = section.drawn;
  layOut(section.lastChild, form, Array.from(states.values()), elements);
}
window.addEventListener("resize", () => document.querySelectorAll("section.form").forEach(reflow));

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
      // Drawn again while held (its window changed): still pressed.
      if (held && held.form === formName && held.control === state.name) element.classList.add("held");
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

// All but where the control is drawn, which layOut decides.
function applyControl(element, state) {
  Object.assign(element.style, {color: state.fore, background: state.transparent ? "transparent" : state.back,
    textAlign: state.align});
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
  const section = document.getElementById("form:" + formName);
  const element = section?.drawn.elements.get(state.name);
  if (!element) return;
  const before = section.drawn.states.get(state.name);
  section.drawn.states.set(state.name, state);
  if (element.dataset.shape !== shape(state)) {
    const fresh = makeControl(formName, state);
    element.replaceWith(fresh);
    section.drawn.elements.set(state.name, fresh);
    reflow(section);
  } else {
    applyControl(element, state);
    if (before.visible !== state.visible || before.place.join() !== state.place.join()) reflow(section);
  }
}

function heldElement() { return held && document.getElementById(held.form + "." + held.control); }

function startHolding(formName, control) {
  stopHolding(true);
  held = {form: formName, control: control};
  heldElement()?.classList.add("held");
  beat = setInterval(() => send({type: "beat"}), BEAT_MS);
}

function stopHolding(tell) {
  if (!held) return;
  if (tell) send({type: "release", form: held.form, control: held.control});
  heldElement()?.classList.remove("held");
  held = null;
  clearInterval(beat);
}

stopButton.onclick = () => { stopHolding(true); send({type: "stop"}); };

document.addEventListener("visibilitychange", () => {
  if (document.visibilityState !== "hidden") return;
  stopHolding(false);
  send({type: "hidden"});
});
window.addEventListener("pagehide", () => { stopHolding(false); send({type: "hidden"}); });
window.addEventListener("blur", () => stopHolding(true));

connect();
