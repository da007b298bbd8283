// The document model over libxml2's tree. Limits and the refusal of a
// document type are enforced while parsing, in the parser's own callbacks,
// so a refused document is never built.
#include "platform/xml/Xml.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/Paths.h"

namespace platform::xml {

struct DocumentData {
    xmlDocPtr doc = nullptr;
    ~DocumentData() {
        if (doc) xmlFreeDoc(doc);
    }
};

namespace {

const xmlChar* x(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
Text fromXml(const xmlChar* s) { return s ? fromUtf8(reinterpret_cast<const char*>(s)) : Text(); }
xmlNodePtr nodeOf(void* p) { return static_cast<xmlNodePtr>(p); }

Text trimmedMessage(const char* message) {
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return fromUtf8(m);
}

// The parse's limits and, once it was stopped by them, why and where.
struct ParseState {
    const ParseLimits* limits = nullptr;
    Text reason;
    int line = 0;
    int column = 0;
    startElementNsSAX2Func startElement = nullptr;
    internalSubsetSAXFunc internalSubset = nullptr;
    Text firstError;
    int firstLine = 0;
    int firstColumn = 0;
};

ParseState& stateOf(void* ctx) { return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void stopParse(xmlParserCtxtPtr ctxt, ParseState& state, const char16_t* reason) {
    state.reason = reason;
    if (ctxt->input) {
        state.line = ctxt->input->line;
        state.column = ctxt->input->col;
    }
    xmlStopParser(ctxt);
}

void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
                    const xmlChar** namespaces, int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
    auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ParseState& state = stateOf(ctx);
    if (ctxt->nodeNr >= state.limits->maxDepth) {
        stopParse(ctxt, state, u"elements nested too deeply");
        return;
    }
    state.startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
}

void onInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
    ParseState& state = stateOf(ctx);
    if (state.limits->refuseDoctype) {
        stopParse(static_cast<xmlParserCtxtPtr>(ctx), state, u"document type declaration not allowed");
        return;
    }
    if (state.internalSubset) state.internalSubset(ctx, name, externalId, systemId);
}

// The parser reports through the structured channel only; the first error
// is the one kept, as the parser goes on and reports its consequences.
void firstError(void* ctx, xmlErrorPtr error) {
    ParseState& state = stateOf(ctx);
    if (!error || error->level < XML_ERR_ERROR || !state.firstError.empty()) return;
    state.firstError = trimmedMessage(error->message);
    if (state.firstError.empty()) state.firstError = u"not well-formed";
    state.firstLine = error->line;
    state.firstColumn = error->int2;
}

// Line and column (both from 1) to the offset in characters of the text.
Long offsetOf(TextView text, int line, int column) {
    std::size_t at = 0;
    for (int l = 1; l < line && at < text.size(); ++l) {
        const std::size_t next = text.find(u'\n', at);
        if (next == TextView::npos) return Long(text.size());
        at = next + 1;
    }
    if (column > 1) at += std::size_t(column - 1);
    return Long(std::min(at, text.size()));
}

}  // namespace

NodeKind Node::kind() const {
    switch (nodeOf(node_)->type) {
        case XML_ELEMENT_NODE: return NodeKind::Element;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: return NodeKind::Text;
        case XML_COMMENT_NODE: return NodeKind::Comment;
        default: return NodeKind::Other;
    }
}

Text Node::name() const { return kind() == NodeKind::Element ? fromXml(nodeOf(node_)->name) : Text(); }

Text Node::text() const {
    xmlChar* content = xmlNodeGetContent(nodeOf(node_));
    Text out = fromXml(content);
    xmlFree(content);
    return out;
}

std::optional<Text> Node::attribute(TextView name) const {
    if (kind() != NodeKind::Element) return std::nullopt;
    xmlAttrPtr attr = xmlHasProp(nodeOf(node_), x(toUtf8(name)));
    if (!attr) return std::nullopt;
    xmlChar* value = xmlNodeListGetString(nodeOf(node_)->doc, attr->children, 1);
    Text out = fromXml(value);
    xmlFree(value);
    return out;
}

std::vector<std::pair<Text, Text>> Node::attributes() const {
    std::vector<std::pair<Text, Text>> out;
    if (kind() != NodeKind::Element) return out;
    for (xmlAttrPtr a = nodeOf(node_)->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(nodeOf(node_)->doc, a->children, 1);
        out.emplace_back(fromXml(a->name), fromXml(value));
        xmlFree(value);
    }
    return out;
}

std::vector<Node> Node::children() const {
    std::vector<Node> out;
    for (xmlNodePtr c = nodeOf(node_)->children; c; c = c->next) out.push_back(Node(doc_, c));
    return out;
}

bool Node::hasChildren() const { return nodeOf(node_)->children != nullptr; }

Node Node::findDescendant(TextView name) const {
    const std::string wanted = toUtf8(name);
    // Depth first in document order, without recursion: a deep document
    // cannot exhaust the stack.
    xmlNodePtr top = nodeOf(node_);
    xmlNodePtr n = top->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, x(wanted))) return Node(doc_, n);
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && n != top && !n->next) n = n->parent;
        if (!n || n == top) break;
        n = n->next;
    }
    return {};
}

Node Node::select(TextView path) const {
    if (!node_) return {};
    if (path.starts_with(u"//")) return findDescendant(path.substr(2));
    Node at = *this;
    while (!path.empty()) {
        const std::size_t slash = path.find(u'/');
        const std::string step = toUtf8(path.substr(0, slash));
        path = slash == TextView::npos ? TextView() : path.substr(slash + 1);
        xmlNodePtr found = nullptr;
        for (xmlNodePtr c = nodeOf(at.node_)->children; c && !found; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, x(step))) found = c;
        if (!found) return {};
        at = Node(doc_, found);
    }
    return at;
}

Node Node::appendElement(TextView name) {
    xmlNodePtr child = xmlNewDocNode(doc_->doc, nullptr, x(toUtf8(name)), nullptr);
    xmlAddChild(nodeOf(node_), child);
    return Node(doc_, child);
}

void Node::appendText(TextView text) { xmlAddChild(nodeOf(node_), xmlNewDocText(doc_->doc, x(toUtf8(text)))); }

void Node::setAttribute(TextView name, TextView value) { xmlSetProp(nodeOf(node_), x(toUtf8(name)), x(toUtf8(value))); }

Document::Document(TextView rootName) : doc_(std::make_shared<DocumentData>()) {
    doc_->doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlDocSetRootElement(doc_->doc, xmlNewDocNode(doc_->doc, nullptr, x(toUtf8(rootName)), nullptr));
}

std::optional<Document> Document::parse(TextView text, const ParseLimits& limits, ParseError& error) {
    error = {};
    const std::string utf8 = toUtf8(text);
    if (utf8.size() > limits.maxBytes) {
        error.reason = u"document too large";
        error.position = Long(std::min<std::size_t>(text.size(), limits.maxBytes));
        return std::nullopt;
    }
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(utf8.data(), int(utf8.size()));
    if (!ctxt) {
        error.reason = u"out of memory";
        return std::nullopt;
    }
    // The text is UTF-8 whatever a declaration in it claims.
    xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR |
                                XML_PARSE_NOWARNING);
    ParseState state;
    state.limits = &limits;
    state.startElement = ctxt->sax->startElementNs;
    state.internalSubset = ctxt->sax->internalSubset;
    ctxt->sax->startElementNs = onStartElement;
    ctxt->sax->internalSubset = onInternalSubset;
    ctxt->sax->serror = firstError;
    ctxt->_private = &state;
    xmlParseDocument(ctxt);
    auto data = std::make_shared<DocumentData>();
    data->doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    if (!state.reason.empty()) {
        error.reason = state.reason;
        error.position = offsetOf(text, state.line, state.column);
    } else if (!ctxt->wellFormed || !data->doc) {
        error.reason = state.firstError.empty() ? Text(u"not well-formed") : state.firstError;
        error.position = offsetOf(text, state.firstLine, state.firstColumn);
    }
    xmlFreeParserCtxt(ctxt);
    if (!error.reason.empty()) return std::nullopt;
    return Document(std::move(data));
}

Node Document::root() const { return Node(doc_, xmlDocGetRootElement(doc_->doc)); }

Node Document::select(TextView path) const {
    if (path.starts_with(u"//")) {
        Node top(doc_, doc_->doc);
        return top.findDescendant(path.substr(2));
    }
    // A relative path starts at the document: its first step is the root.
    const std::size_t slash = path.find(u'/');
    Node r = root();
    if (!r || r.name() != path.substr(0, slash)) return {};
    return slash == TextView::npos ? r : r.select(path.substr(slash + 1));
}

Text Document::serialise() const {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc_->doc, xmlDocGetRootElement(doc_->doc), 0, 0);
    Text out = fromUtf8(std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                    std::size_t(xmlBufferLength(buffer))));
    xmlBufferFree(buffer);
    return out;
}

FileRead readBoundedFile(TextView path, std::size_t limit) {
    FileRead out;
    const std::optional<std::string> native = files::nativePath(path);
    if (!native) {
        out.error = u"path not found";
        return out;
    }
    // No link is followed and opening a FIFO does not wait for a writer;
    // what is not a regular file is refused before anything is read.
    const int fd = ::open(native->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno == ELOOP ? Text(u"is a link") : fromUtf8(std::strerror(errno));
        return out;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        out.error = u"not a regular file";
        return out;
    }
    // One byte beyond the limit tells a file that is too large, whatever
    // its size said when it was opened.
    out.bytes.resize(std::min<std::size_t>(limit + 1, std::size_t(info.st_size) + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == out.bytes.size()) {
            if (got > limit) break;
            out.bytes.resize(std::min(limit + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = fromUtf8(std::strerror(errno));
            break;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    out.bytes.resize(got);
    if (out.error.empty() && got > limit) out.error = u"file too large";
    if (!out.error.empty()) out.bytes.clear();
    return out;
}

}  // namespace platform::xml
