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
constexpr char const* length_six_order = "[0, 2, 5, 3, 1, 4]";
constexpr char const* length_six_bound = // 4.431·10^1125
    "4431142459909801899695250460420943954189087107030522914354839555664115184795506456387690444818647127"
    "1162206482428475665378624726144512715561624441464136394658968143410680723466263514614478243277199044"
    "4411917257679496334813663854409023791755512815249397782624222672444895755720854850034878070946620612"
    "1962707718810760869233507841120191010424592203351461753558864333534522756666106249309010308590227235"
    "1356560524086123345506338690380552910430657198127737347626633531546456088340030563063732704061387484"
    "5257691834931069760893564138633204580867273048365834128826135152109257921917857627469342589200375432"
    "3900309866834386022628965148156903855251949617896691544881256995654152201506042955587681329310844717"
    "7899352320273751443789720350377832913435877228180909009500616490845146517714261284311635637393416031"
    "5152665951692277690187049634791979067352944459180739671285235837856497655936682325180300808827743599"
    "4647587099919397803383365421878542307632256521399375001823865681000075669281376680925490147323082923"
    "1795342635001699474857003568252789540440017718422344449904847608684917748992059354187692308738747834"
    "45754435194093622372942312";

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
