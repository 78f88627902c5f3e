// The day or night look of the driver's pages: the one a person chose last
// on any of them (the browser keeps it for this address), else the
// browser's own preference. Loaded in the head, so the page is drawn in
// its look from the start; the button with the id "look" switches it.
"use strict";
(() => {
  const KEY = "varno-dravo-look";
  const dark = window.matchMedia("(prefers-color-scheme: dark)");
  const root = document.documentElement;

  function chosen() {
    try {
      return localStorage.getItem(KEY);
    } catch (e) {
      return null;  // storage switched off: the look follows the browser
    }
  }

  function show(look) {
    root.dataset.look = look;
    const toggle = document.getElementById("look");
    if (toggle) toggle.textContent = look === "night" ? "Day look" : "Night look";
  }

  function follow() {
    const look = chosen();
    show(look === "night" || look === "day" ? look : dark.matches ? "night" : "day");
  }

  function toggle() {
    const look = root.dataset.look === "night" ? "day" : "night";
    try {
      localStorage.setItem(KEY, look);
    } catch (e) {
      // Not kept: this page shows it still.
    }
    show(look);
  }

  follow();
  dark.addEventListener("change", follow);
  window.addEventListener("storage", event => { if (event.key === KEY) follow(); });
  document.addEventListener("DOMContentLoaded", () => {
    document.getElementById("look")?.addEventListener("click", toggle);
    follow();
  });
})();
