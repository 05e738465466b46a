// The Tree Explorer's option pages: a small selector helper with the calls
// the program's fill-in scripts use ($("#id").val(...), .attr, .prop,
// .trigger, .spinner, .accordion, .append, .fontpicker, .removeAttr), and the
// behaviour every page shares.
//
// The program reads a page through its elements: form values, the
// "ischecked" attribute of check boxes (kept in step with their state here)
// and the "value" attribute of font, colour, picture and hidden fields (kept
// in step with their values here). A submit records in the "value" of
// #is_validated whether the form may be taken; a page may define
// zovaValidate(), which shows its own message and answers true or false.
(function () {
  "use strict";

  function Q(items) {
    this.items = items;
    this.length = items.length;
  }

  function $(sel) {
    if (typeof sel === "function") {
      if (document.readyState !== "loading") sel();
      else document.addEventListener("DOMContentLoaded", sel);
      return undefined;
    }
    if (sel instanceof Q) return sel;
    if (sel && (sel.nodeType || sel === window)) return new Q([sel]);
    if (typeof sel !== "string") return new Q([]);
    return new Q(Array.prototype.slice.call(document.querySelectorAll(sel)));
  }

  function syncAttribute(el) {
    if (el.type === "checkbox" || el.type === "radio") el.setAttribute("ischecked", el.checked ? "true" : "false");
    else if ("value" in el && el.tagName !== "SELECT") el.setAttribute("value", el.value);
  }

  Q.prototype.each = function (fn) {
    this.items.forEach(function (el, i) { fn.call(el, i, el); });
    return this;
  };

  Q.prototype.val = function (v) {
    if (arguments.length === 0) return this.items.length ? this.items[0].value : undefined;
    var text = v === null || v === undefined ? "" : String(v);
    return this.each(function () {
      if (this.tagName === "SELECT") {
        var found = false;
        for (var i = 0; i < this.options.length; i++) if (this.options[i].value === text) found = true;
        // A value the list does not offer is added rather than lost.
        if (!found && text !== "") {
          var o = document.createElement("option");
          o.value = text;
          o.textContent = text;
          this.appendChild(o);
        }
        this.value = text;
      } else {
        this.value = text;
        this.setAttribute("value", text);
      }
      if (this.zovaRefresh) this.zovaRefresh();
    });
  };

  Q.prototype.attr = function (name, v) {
    if (arguments.length === 1) return this.items.length ? this.items[0].getAttribute(name) : undefined;
    return this.each(function () { this.setAttribute(name, String(v)); });
  };

  Q.prototype.removeAttr = function (name) {
    return this.each(function () {
      this.removeAttribute(name);
      if (name === "disabled") this.disabled = false;
    });
  };

  Q.prototype.prop = function (name, v) {
    if (arguments.length === 1) return this.items.length ? this.items[0][name] : undefined;
    return this.each(function () {
      this[name] = v;
      if (name === "checked") this.setAttribute("ischecked", v ? "true" : "false");
      if (this.zovaRefresh) this.zovaRefresh();
    });
  };

  Q.prototype.trigger = function (type) {
    return this.each(function () { this.dispatchEvent(new Event(type, { bubbles: true })); });
  };

  Q.prototype.on = function (type, fn) {
    return this.each(function () { this.addEventListener(type, fn); });
  };

  Q.prototype.submit = function () {
    return this.each(function () { this.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })); });
  };

  Q.prototype.append = function (html) {
    return this.each(function () { this.insertAdjacentHTML("beforeend", html); });
  };

  Q.prototype.text = function (t) {
    if (arguments.length === 0) return this.items.length ? this.items[0].textContent : "";
    return this.each(function () { this.textContent = t; });
  };

  Q.prototype.toggle = function (show) {
    return this.each(function () { this.style.display = show ? "" : "none"; });
  };

  // Spinners are number fields: ranges, values, enabling.
  Q.prototype.spinner = function (a, b) {
    return this.each(function () {
      if (a && typeof a === "object") {
        if (a.min !== undefined) this.min = a.min;
        if (a.max !== undefined) this.max = a.max;
        if (a.step !== undefined) this.step = a.step;
      } else if (a === "value") {
        this.value = String(b);
        this.setAttribute("value", String(b));
      } else if (a === "enable") {
        this.disabled = false;
      } else if (a === "disable") {
        this.disabled = true;
      }
    });
  };

  // The sections of an accordion are its children with class "section";
  // one is open at a time.
  Q.prototype.accordion = function (what, key, index) {
    return this.each(function () {
      var sections = Array.prototype.filter.call(this.children, function (c) {
        return c.classList.contains("section");
      });
      if (what === "option" && key === "active") {
        sections.forEach(function (s, i) { s.classList.toggle("open", i === index); });
      }
    });
  };

  // The CSS text of a font field from its picker controls, and back.
  function parseCss(css) {
    var f = { family: "", size: 10, bold: false, italic: false, underline: false, strike: false };
    String(css || "").split(";").forEach(function (decl) {
      var p = decl.split(":");
      if (p.length !== 2) return;
      var key = p[0].trim().toLowerCase(), value = p[1].trim();
      if (key === "font-family") f.family = value.replace(/['"]/g, "");
      else if (key === "font-size") f.size = parseInt(value, 10) || f.size;
      else if (key === "font-weight") f.bold = value.indexOf("bold") >= 0;
      else if (key === "font-style") f.italic = value.indexOf("italic") >= 0;
      else if (key === "text-decoration") {
        f.underline = value.indexOf("underline") >= 0;
        f.strike = value.indexOf("line-through") >= 0;
      }
    });
    return f;
  }

  function cssOf(f) {
    var css = "font-family: '" + f.family + "'; font-size: " + f.size + "px;";
    if (f.underline && f.strike) css += " text-decoration: underline line-through;";
    else if (f.underline) css += " text-decoration: underline;";
    else if (f.strike) css += " text-decoration: line-through;";
    if (f.bold) css += " font-weight: bold;";
    if (f.italic) css += "font-style: italic;";
    return css;
  }

  // A font field gets a family list, a size and four style switches; the
  // field itself keeps the CSS text the program reads.
  Q.prototype.fontpicker = function (options) {
    var families = (options && options.families) || [];
    return this.each(function () {
      var field = this;
      var box = document.getElementById(field.id + "_picker");
      if (!box) {
        box = document.createElement("span");
        box.id = field.id + "_picker";
        box.className = "fontpicker";
        field.parentNode.insertBefore(box, field.nextSibling);
      }
      box.innerHTML = "";
      var f = parseCss(field.getAttribute("value") || field.value);
      var family = document.createElement("select");
      family.className = "font-family";
      var names = families.map(function (x) { return x.name; });
      if (f.family && names.indexOf(f.family) < 0) names.unshift(f.family);
      names.forEach(function (n) {
        var o = document.createElement("option");
        o.value = n;
        o.textContent = n;
        family.appendChild(o);
      });
      family.value = f.family;
      var size = document.createElement("input");
      size.type = "number";
      size.className = "font-size";
      size.min = 6;
      size.max = 96;
      size.value = f.size;
      box.appendChild(family);
      box.appendChild(size);
      var flags = {};
      [["bold", "B"], ["italic", "I"], ["underline", "U"], ["strike", "S"]].forEach(function (k) {
        var label = document.createElement("label");
        label.className = "font-flag";
        var cb = document.createElement("input");
        cb.type = "checkbox";
        cb.checked = f[k[0]];
        flags[k[0]] = cb;
        label.appendChild(cb);
        label.appendChild(document.createTextNode(k[1]));
        box.appendChild(label);
      });
      var sample = document.createElement("span");
      sample.className = "font-sample";
      sample.textContent = "Sample";
      box.appendChild(sample);
      function update() {
        var g = {
          family: family.value,
          size: parseInt(size.value, 10) || f.size,
          bold: flags.bold.checked,
          italic: flags.italic.checked,
          underline: flags.underline.checked,
          strike: flags.strike.checked
        };
        var css = cssOf(g);
        field.value = css;
        field.setAttribute("value", css);
        sample.setAttribute("style", css);
      }
      box.addEventListener("change", function (e) {
        e.stopPropagation();
        update();
      });
      box.addEventListener("input", update);
      sample.setAttribute("style", cssOf(f));
      field.zovaRefresh = function () {
        f = parseCss(field.getAttribute("value") || field.value);
        family.value = f.family;
        size.value = f.size;
      };
    });
  };

  function showError(text) {
    var e = document.getElementById("form_error");
    if (e) e.textContent = text;
  }

  // Checks the number fields of a form against their own ranges.
  function numbersValid(form) {
    var bad = null;
    Array.prototype.forEach.call(form.querySelectorAll("input[type=number]"), function (el) {
      if (bad || el.disabled) return;
      var v = Number(el.value);
      if (el.value.trim() === "" || isNaN(v)) bad = el;
      else if (el.min !== "" && v < Number(el.min)) bad = el;
      else if (el.max !== "" && v > Number(el.max)) bad = el;
    });
    if (bad) {
      var label = document.querySelector("label[for='" + bad.id + "']");
      var name = label ? label.textContent.replace(/:$/, "") : "A number";
      var range = (bad.min !== "" ? bad.min : "") + " to " + (bad.max !== "" ? bad.max : "");
      showError(name + " must be a number" + (bad.min !== "" || bad.max !== "" ? " from " + range : "") + ".");
      bad.focus();
      return false;
    }
    return true;
  }

  window.$ = window.jQuery = $;
  window.zovaShowError = showError;

  $(function () {
    Array.prototype.forEach.call(document.querySelectorAll("input, select, textarea"), syncAttribute);
    document.addEventListener("change", function (e) { if (e.target.matches && e.target.matches("input")) syncAttribute(e.target); });
    document.addEventListener("input", function (e) { if (e.target.matches && e.target.matches("input")) syncAttribute(e.target); });
    Array.prototype.forEach.call(document.querySelectorAll(".section > h3"), function (h) {
      h.addEventListener("click", function () {
        var acc = h.parentNode.parentNode;
        var index = Array.prototype.filter.call(acc.children, function (c) {
          return c.classList.contains("section");
        }).indexOf(h.parentNode);
        $(acc).accordion("option", "active", index);
      });
    });
    $("form").on("submit", function (e) {
      e.preventDefault();
      Array.prototype.forEach.call(document.querySelectorAll("input"), syncAttribute);
      showError("");
      var valid = numbersValid(this) && (typeof window.zovaValidate === "function" ? window.zovaValidate() : true);
      document.getElementById("is_validated").setAttribute("value", valid ? "true" : "false");
      return false;
    });
  });
})();
