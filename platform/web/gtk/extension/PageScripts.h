#pragma once
// The scripts the extension puts into each frame: the document helper of
// the isolated world "vlk", and the page object's constructor of the page's
// own world.

namespace vlkext {

// Evaluates to a function taking the native reporters of "command:" clicks
// and of form submissions, and answering the helper: run(request) takes {k: key, op: get|put|call,
// m: member, a: arguments} as JSON and answers the result as a typed text
// (s text, n number, b 0/1, z null, u nothing, o no object, e element,
// d document, w window, l location, c collection + key, x number:message).
inline constexpr const char* DocumentHelper = R"JS((function (report, reportForm) {
  var byKey = new Map(), keyOf = new WeakMap(), nameOf = new WeakMap(), elementOf = new WeakMap(), next = 1;
  var NOTHING = {};
  function Coll(items, names) { this.items = items; this.names = names; }
  function fail(number, text) { var e = new Error(text); e.vlkNumber = number; return e; }
  function keep(o) {
    var k = keyOf.get(o);
    if (!k) { k = 'k' + (next++); keyOf.set(o, k); byKey.set(k, o); }
    return k;
  }
  function isWindow(o) { try { return o === o.window; } catch (e) { return true; } }
  function isLocation(o) { try { return Object.prototype.toString.call(o) === '[object Location]'; } catch (e) { return false; } }
  function enc(v) {
    if (v === NOTHING) return 'o';
    if (v === null) return 'z';
    if (v === undefined) return 'u';
    switch (typeof v) {
      case 'string': return 's' + v;
      case 'number': return 'n' + String(v);
      case 'boolean': return v ? 'b1' : 'b0';
    }
    if (v instanceof Coll) return 'c' + keep(v);
    if (isWindow(v)) return 'w' + keep(v);
    if (isLocation(v)) return 'l' + keep(v);
    if (v.nodeType === 9) return 'd' + (v === document ? 'doc' : keep(v));
    if (typeof v.nodeType === 'number') return 'e' + keep(v);
    return 's' + String(v);
  }
  function obj(v) { return v === null || v === undefined ? NOTHING : v; }
  function attr(o, n) { var v = o.getAttribute ? o.getAttribute(n) : null; return v === null ? '' : v; }
  function nameOfElement(e) { return (e.getAttribute && (e.getAttribute('name') || e.getAttribute('id'))) || ''; }
  function named(list) { return new Coll(list, list.map(nameOfElement)); }
  function frameList(d) {
    var elements = Array.from(DP.querySelectorAll.call(d, 'frame,iframe'));
    var windows = elements.map(function (f) {
      var w = f.contentWindow;
      if (w) { nameOf.set(w, f.getAttribute('name') || ''); elementOf.set(w, f); }
      return w;
    });
    return new Coll(windows, elements.map(function (f) { return f.getAttribute('name') || f.getAttribute('id') || ''; }));
  }
  function firstChild(o) {
    for (var c = o.firstChild; c; c = c.nextSibling)
      if (c.nodeType === 1 || (c.nodeType === 3 && /\S/.test(c.data))) return c;
    return NOTHING;
  }
  // A page's named elements shadow the document's own members (an iframe
  // named "head" is document.head): members are taken from the prototypes.
  var DP = Document.prototype;
  function dget(d, name) { return Object.getOwnPropertyDescriptor(DP, name).get.call(d); }
  function formElements(o) {
    if (o.nodeType !== 1 || o.tagName.toUpperCase() !== 'FORM') return [];
    return Array.from(Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'elements').get.call(o));
  }
  // Script given to a window runs in the page's own world, as the page's.
  function runScript(w, code) {
    var d = w.document, s = DP.createElement.call(d, 'script');
    s.text = String(code);
    var root = dget(d, 'documentElement');
    root.appendChild(s);
    root.removeChild(s);
  }
  var M = {
    d: {
      'get:title': function (d) { return dget(d, 'title'); },
      'get:url': function (d) { return dget(d, 'URL'); },
      'call:getelementbyid': function (d, id) { return obj(DP.getElementById.call(d, String(id))); },
      'call:getelementsbyname': function (d, n) { return named(Array.from(DP.getElementsByName.call(d, String(n)))); },
      'get:body': function (d) { return obj(dget(d, 'body')); },
      'get:frames': function (d) { return frameList(d); },
      'get:forms': function (d) { return named(Array.from(dget(d, 'forms'))); },
      'get:location': function (d) { return obj(d.location); },
      'get:parentwindow': function (d) { return obj(dget(d, 'defaultView')); },
      'call:write': function (d, t) { DP.write.call(d, String(t)); },
      'call:close': function (d) { DP.close.call(d); }
    },
    e: {
      'get:id': function (o) { return o.id || ''; },
      'put:id': function (o, v) { o.setAttribute('id', String(v)); },
      'get:tagname': function (o) { return o.tagName ? o.tagName.toUpperCase() : ''; },
      'get:classname': function (o) { return attr(o, 'class'); },
      'put:classname': function (o, v) { o.setAttribute('class', String(v)); },
      'get:innertext': function (o) { return o.nodeType === 1 ? o.innerText : o.data; },
      'put:innertext': function (o, v) { if (o.nodeType === 1) o.innerText = String(v); else o.data = String(v); },
      'get:value': function (o) { return o.value === undefined ? '' : o.value; },
      'put:value': function (o, v) { o.value = String(v); },
      'call:getattribute': function (o, n) { return o.getAttribute ? o.getAttribute(String(n)) : null; },
      'call:setattribute': function (o, n, v) { o.setAttribute(String(n), String(v)); },
      'call:hasattribute': function (o, n) { return !!(o.hasAttribute && o.hasAttribute(String(n))); },
      'get:children': function (o) { return named(Array.from(o.children || [])); },
      'get:firstchild': function (o) { return firstChild(o); },
      'get:parentnode': function (o) { return obj(o.parentNode); },
      'call:removechild': function (o, c) {
        if (!c || c.parentNode !== o) throw fail(5, 'Invalid procedure call or argument');
        return o.removeChild(c);
      },
      'get:elements': function (o) { return named(formElements(o)); },
      'get:src': function (o) { return attr(o, 'src'); },
      'put:src': function (o, v) { o.setAttribute('src', String(v)); },
      'get:href': function (o) { return attr(o, 'href'); },
      'get:name': function (o) { return attr(o, 'name'); },
      'get:content': function (o) { return attr(o, 'content'); },
      'get:clientheight': function (o) {
        // A page without a standards doctype reports the window's height as
        // its body's client height; the program asks for the body's own.
        if (o.nodeType === 1 && o.ownerDocument.compatMode === 'BackCompat' && o === dget(o.ownerDocument, 'body'))
          return Math.round(o.getBoundingClientRect().height);
        return o.clientHeight || 0;
      }
    },
    w: {
      'get:document': function (w) { return obj(w.document); },
      'get:name': function (w) { try { return w.name; } catch (e) { return nameOf.get(w) || ''; } },
      'get:frameelement': function (w) { try { return obj(w.frameElement); } catch (e) { return obj(elementOf.get(w)); } },
      'call:execscript': function (w, code) { runScript(w, code); },
      'call:open': function (w, u, n, f) { return obj(w.open(String(u), n === undefined ? '' : String(n), f === undefined ? '' : String(f))); },
      'get:event': function () { return NOTHING; },
      'get:locationurl': function (w) { return w.location.href; },
      'call:navigate': function (w, u) { w.location.href = String(u); },
      'get:location': function (w) { return obj(w.location); }
    },
    l: {
      'get:href': function (l) { return l.href; },
      'put:href': function (l, v) { l.href = String(v); }
    },
    c: {
      'get:length': function (c) { return c.items.length; },
      'call:item': function (c, which) {
        if (typeof which === 'number') return obj(c.items[which]);
        var at = c.names.indexOf(String(which));
        return at < 0 ? NOTHING : obj(c.items[at]);
      }
    }
  };
  function run(json) {
    try {
      var r = JSON.parse(json);
      var o = r.k === 'doc' ? document : byKey.get(r.k);
      if (o === undefined) throw fail(70, 'Permission denied');
      var table = M[enc(o).charAt(0)];
      var f = table && table[r.op + ':' + String(r.m).toLowerCase()];
      if (!f) throw fail(438, "Object doesn't support this property or method");
      var args = r.a.map(function (a) {
        if (a === null || typeof a !== 'object') return a;
        var x = a.e === 'doc' ? document : byKey.get(a.e);
        if (x === undefined) throw fail(13, 'Type mismatch');
        return x;
      });
      return enc(f.apply(null, [o].concat(args)));
    } catch (e) {
      if (e && e.vlkNumber) return 'x' + e.vlkNumber + ':' + e.message;
      if (e && e.name === 'SecurityError') return 'x70:Permission denied';
      return 'x440:' + String(e && e.message ? e.message : e);
    }
  }
  // Reported once the page's own handlers had their say, and only for a
  // click that goes on to navigate this frame: a cancelled click, or one
  // that opens another window, leads to no navigation here.
  window.addEventListener('click', function (ev) {
    if (ev.defaultPrevented || ev.button !== 0 || ev.ctrlKey || ev.shiftKey || ev.metaKey || ev.altKey) return;
    for (var t = ev.target; t; t = t.parentNode) {
      if (t.nodeType === 1 && t.tagName.toLowerCase() === 'a' && /^\s*command:/i.test(t.getAttribute('href') || '')) {
        var where = String(t.getAttribute('target') || '').toLowerCase();
        if (where === '' || where === '_self') report(t.href);
        return;
      }
    }
  }, false);
  // A form's fields as the submission sends them (the submitter's among
  // them), told before the engine asks about the navigation: a page's post
  // whose address the program changes is sent again with them. A file
  // field gives its file's name.
  window.addEventListener('formdata', function (ev) {
    try {
      var form = ev.target, fields = new URLSearchParams();
      ev.formData.forEach(function (value, name) {
        fields.append(name, typeof value === 'string' ? value : (value && value.name) || '');
      });
      reportForm(String(form.enctype || 'application/x-www-form-urlencoded').toLowerCase(), fields.toString());
    } catch (e) {}
  }, true);
  return { run: run };
}))JS";

// Evaluates to a function taking the native member call and defining the
// page object's constructor on the page's window.
inline constexpr const char* PageObject = R"JS((function (call) {
  var known = 'vlkwayglass.vlkjuxcmd';
  function ActiveXObject(name) {
    var id = String(name);
    if (id.toLowerCase() !== known) throw new Error("Automation server can't create object");
    return new Proxy({}, {
      get: function (target, member) {
        if (typeof member !== 'string' || member === 'then' || member === 'toJSON') return undefined;
        return function () { return call(id, member, Array.prototype.slice.call(arguments)); };
      },
      set: function () { return false; }
    });
  }
  Object.defineProperty(window, 'ActiveXObject', { value: ActiveXObject, writable: false, configurable: false });
}))JS";

}  // namespace vlkext
