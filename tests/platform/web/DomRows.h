#pragma once
// The document model's members on the fixture page dom.htm, one row each,
// for every engine of the browser control.
#include <functional>
#include <vector>

#include "platform/com/Dispatch.h"

namespace webtest {

using namespace platform;

struct DomRow {
    const char* expression;
    std::function<Variant()> value;
    Variant expected;
    // What the headless engine's own parser and missing layout give; a
    // browser that lays the page out answers otherwise.
    bool headlessOnly = false;
};

// doc: the page's document, loaded from href (dom.htm#oben).
inline std::vector<DomRow> domRows(const ObjectRef& doc, const Text& href) {
    auto get = [](const ObjectRef& o, const char16_t* m) { return com::invoke(o, m, com::VbGet); };
    auto call = [](const ObjectRef& o, const char16_t* m, std::initializer_list<Variant> a) {
        return com::invoke(o, m, com::VbMethod, a);
    };
    auto member = [get](const ObjectRef& o, const char16_t* name) { return get(o, name).toObject(); };
    auto item = [call](const ObjectRef& c, Variant which) { return call(c, u"item", {which}).toObject(); };
    auto element = [call, doc](const char16_t* id) { return call(doc, u"getElementById", {Variant(id)}).toObject(); };
    const ObjectRef frames = member(doc, u"frames");
    const ObjectRef form = item(member(doc, u"forms"), Variant(Long(0)));
    const ObjectRef logo = element(u"logo");
    return {
        {"title", [=] { return get(doc, u"title"); }, Variant(u"Seite & Titel")},
        {"location.href keeps the fragment", [=] { return get(member(doc, u"location"), u"href"); },
         Variant(href)},
        {"getElementById(para).id", [=] { return get(element(u"para"), u"id"); }, Variant(u"para")},
        {"getElementById(para).tagName", [=] { return get(element(u"para"), u"tagName"); }, Variant(u"P")},
        {"getElementById(para).className", [=] { return get(element(u"para"), u"className"); }, Variant(u"text")},
        {"getElementById(para).innerText", [=] { return get(element(u"para"), u"innerText"); },
         Variant(u"Hallo Welt")},
        {"getElementById of no element", [=] { return Variant(element(u"nichts") == nullptr); }, Variant(true)},
        {"getElementsByName(window.height)(0).content",
         [=] { return get(item(call(doc, u"getElementsByName", {Variant(u"window.height")}).toObject(), Variant(Long(0))),
                          u"content"); },
         Variant(u"480")},
        {"getElementsByName(nothing).length",
         [=] { return get(call(doc, u"getElementsByName", {Variant(u"x")}).toObject(), u"length"); }, Variant(Long(0))},
        {"body.className", [=] { return get(member(doc, u"body"), u"className"); }, Variant(u"main")},
        {"frames.length", [=] { return get(frames, u"length"); }, Variant(Long(2))},
        {"frames(0).name", [=] { return get(item(frames, Variant(Long(0))), u"name"); }, Variant(u"head")},
        {"frames(head).frameElement.clientHeight (height attribute)",
         [=] { return get(member(item(frames, Variant(u"head")), u"frameElement"), u"clientHeight"); },
         Variant(Long(80))},
        {"frames(side).frameElement.clientHeight (inline style)",
         [=] { return get(member(item(frames, Variant(u"side")), u"frameElement"), u"clientHeight"); },
         Variant(Long(120))},
        {"frames(head).document.title", [=] { return get(member(item(frames, Variant(u"head")), u"document"), u"title"); },
         Variant(u"Kopf")},
        {"frames(1).document.getElementById(m).innerText",
         [=] { return get(call(member(item(frames, Variant(Long(1))), u"document"), u"getElementById", {Variant(u"m")})
                              .toObject(), u"innerText"); },
         Variant(u"Inhalt")},
        {"frames(nothing)", [=] { return Variant(item(frames, Variant(u"nichts")) == nullptr); }, Variant(true)},
        {"forms(0).elements.length", [=] { return get(member(form, u"elements"), u"length"); }, Variant(Long(4))},
        {"forms(0).elements(0).value", [=] { return get(item(member(form, u"elements"), Variant(Long(0))), u"value"); },
         Variant(u"anna")},
        {"forms(0).elements(size).value (selected option)",
         [=] { return get(item(member(form, u"elements"), Variant(u"size")), u"value"); }, Variant(u"m")},
        {"forms(0).elements(note).value (text area)",
         [=] { return get(item(member(form, u"elements"), Variant(u"note")), u"value"); }, Variant(u"Notiz")},
        {"forms(login).id", [=] { return get(item(member(doc, u"forms"), Variant(u"login")), u"id"); },
         Variant(u"loginform")},
        {"logo.children.length", [=] { return get(member(logo, u"children"), u"length"); }, Variant(Long(1))},
        {"logo.firstChild.tagName (blank text skipped)", [=] { return get(member(logo, u"firstChild"), u"tagName"); },
         Variant(u"IMG")},
        {"logo.firstChild.src", [=] { return get(member(logo, u"firstChild"), u"src"); }, Variant(u"logo.gif")},
        {"logoimg.parentNode.id", [=] { return get(member(element(u"logoimg"), u"parentNode"), u"id"); },
         Variant(u"logo")},
        {"para.getAttribute(class)", [=] { return call(element(u"para"), u"getAttribute", {Variant(u"CLASS")}); },
         Variant(u"text")},
        {"para.getAttribute(missing) is Null",
         [=] { return Variant(call(element(u"para"), u"getAttribute", {Variant(u"title")}).isNull()); }, Variant(true)},
        {"para.clientHeight without any height", [=] { return get(element(u"para"), u"clientHeight"); },
         Variant(Long(0)), true},
        {"unclosed tags: broken.innerText", [=] { return get(element(u"broken"), u"innerText"); },
         Variant(u"offen verschachtelt")},
        {"unclosed tags: after.parentNode.tagName", [=] { return get(member(element(u"after"), u"parentNode"), u"tagName"); },
         Variant(u"BODY"), true},
        {"parentWindow.document is the document",
         [=] { return Variant(com::sameObject(member(member(doc, u"parentWindow"), u"document"), doc)); }, Variant(true)},
        {"the same element twice is one object",
         [=] { return Variant(com::sameObject(element(u"para"), element(u"para"))); }, Variant(true)},
    };
}

}  // namespace webtest
