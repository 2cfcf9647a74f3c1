// F(n) for any n from the first cutoffs known: each length's cutoff exactly
// or between two numbers, every number with where it comes from. The
// census's cutoffs (orvane --cutoffs, checked by quorvel), the certificate
// of length 5 (orvane-frontier --check docs/cutoff-5.json) and the proven
// bound of length 6 are compared with their sources by the tests. Cost: a
// comparison a length.
#include "first_cutoffs.hpp"

namespace frontier {

namespace {

// The dearest order of length 6 at 20000 nodes and its proven bound (both
// checked against pattern_bound by the tests).
constexpr char const* length_six_order = "[4, 0, 1, 2, 3, 5]";
constexpr char const* length_six_bound = // 2.509·10^825
    "2509112558082772265979940357689919668439490476137626834208345595321319206910107343992129105169009681"
    "9813294898965976426679678685821112625866000081655027788892568603145943229038903819674559480120551773"
    "2034518399888739365383968870943784283348029677427319831284648343891129635668046262021970986156121236"
    "1856255751188241252926086950421730459375879954590813108380089397615266753973198945149035695781544521"
    "2436418490844124568799849645483131553950208291539824352912370385645676683883528972045898049761050657"
    "2289193018617380588672988024694146470572869348327834901552665061883982481149336193212801421561652276"
    "8307905901841998448676822331970950588335593887470649903147496362292783150443768971792425448767960515"
    "8452309100486526662939266121949622212073699966007710269546708453363575777558893349571416941928905189"
    "75084224508941844715112776";

} // namespace

std::vector<KnownCutoff> const& known_cutoffs() {
  static std::vector<KnownCutoff> const known = [] {
    std::vector<KnownCutoff> list;
    auto exact = [&](std::size_t k, char const* c, char const* source) {
      list.push_back(KnownCutoff{k, mpz_class(c, 10), mpz_class(c, 10), source});
    };
    exact(1, "1", "census");
    exact(2, "6", "census");
    exact(3, "315", "census");
    exact(4, "185910725", "census");
    exact(5, "274111356437750824001083012444029198723461269297270734908", "certificate cutoff-5.json");
    list.push_back(KnownCutoff{6, mpz_class(length_six_bound, 10), std::nullopt,
                               std::string("proven bound of ") + length_six_order});
    return list;
  }();
  return known;
}

Ranks length_six_dearest() {
  Ranks ranks;
  for (char const* c = length_six_order; *c != 0; ++c)
    if (*c >= '0' && *c <= '9') ranks.push_back(static_cast<unsigned>(*c - '0'));
  return ranks;
}

FAt f_at(mpz_class const& n, std::vector<KnownCutoff> const& known) {
  FAt f;
  for (KnownCutoff const& c : known)
    if (c.at_most && *c.at_most <= n) {
      f.at_least = c.length;
      f.complete = &c;
    }
  for (KnownCutoff const& c : known) {
    if (c.length == f.at_least + 1) f.next = &c;
    if (c.at_least > n && !f.at_most) f.at_most = c.length - 1;
  }
  return f;
}

} // namespace frontier
