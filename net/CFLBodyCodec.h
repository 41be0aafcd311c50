#pragma once
// Encode and decode steps shared by many platform message classes.
#include <string>
#include <string_view>

#include "net/CFLField.h"
#include "net/CFLMessage.h"
#include "net/HTTPCommon.h"

namespace tavix::net {

// Runs the HTTP encoder only (body, content type and length set before); 0.
int PreparedBodyEncode(HTTPCommon& http);
// Runs the HTTP decoder and checks the message is whole: bytes consumed, -1 when it cannot
// be parsed, -2 when a content length below 8192 has not fully arrived.
int UnparsedDecode(HTTPCommon& http, const char* text, int length);
// XML body <body><useless>...</useless></body>, content type text/xml; 0 or -1.
int DefaultReplyEncode(CFLMessage& message);
// Reads the default reply; bytes consumed or -1.
int DefaultReplyDecode(CFLMessage& message, const char* text, int length);
// Writes "Error in <document>: <error name>" for an XML body that cannot be parsed; the
// body itself never reaches the diagnostics.
void ReportXmlError(const char* documentName, const char* errorName);

// Form pairs in the order of writeKeys ("key=value" joined by "&"); a key written "k~" is
// left out (with its "&") when its text is empty. trailingAmp ends the body with "&".
std::string BuildFormBody(const CFLFieldBinder& fields, std::string_view writeKeys, bool trailingAmp);
// Walks the pairs of a form body and stores the values of readKeys. A pair longer than
// the work buffer allows (and longer than any pair the encoder can write) refuses the
// body: -1; otherwise 0.
int DecodeFormPairs(const CFLFieldBinder& fields, std::string_view body, std::string_view readKeys, int workBuffer);
// The body text of an HTTP part: its bytes up to the body length or the first NUL.
std::string_view BodyText(const HTTPCommon& http);
// Runs the HTTP decoder for a form or XML body: bytes consumed; -1 when the head cannot
// be parsed or the body is short; -2 instead for a short body below 8192 bytes when
// incompleteIsMinusTwo.
int DecodeWholeMessage(HTTPCommon& http, const char* text, int length, bool incompleteIsMinusTwo);
// Sets the form body, content type 5 and length, then runs the HTTP encoder. 0, or -1
// when the body exceeds the HTTP body limit.
int EncodeFormMessage(HTTPCommon& http, const std::string& body);
// XML body <body> with one element per key of writeKeys; content type text/xml. 0 or -1.
int EncodeXmlMessage(HTTPCommon& http, const CFLFieldBinder& fields, std::string_view writeKeys);
// Reads the elements of readKeys (optional ones marked "key?") from the XML body already
// decoded into the HTTP part; 0, or -1 for an XML error, no <body>, or a missing required
// element (fields read before it keep their values).
int DecodeXmlFields(const HTTPCommon& http, const CFLFieldBinder& fields, std::string_view readKeys);

}  // namespace tavix::net
