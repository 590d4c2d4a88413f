#include "engine/astronomy/earth_orientation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/nutation_tables.inc"

namespace pv {
namespace {

constexpr double kPi = 3.141592653589793;

// Reference values from pyerfa 2.0.1.5, printed by
// tests/data/oracles/earth_orientation_erfa.py.
//
// Nutation at a TT Julian day: nut00a (dpsi, deps), nut00b (dpsi, deps, which
// include IAU 2000B's fixed planetary offsets) and eect00, all in radians.
struct NutationCase {
  double tt_jd;
  double a_dpsi, a_deps;
  double b_dpsi, b_deps;
  double complementary;
};

// Orientation of one instant given on all scales, with the nut00a nutation
// fed in: obl06 on TDB; the four-rotation precession from the p06e angles on
// TDB (rx(eps0), rz(-psia), rx(-oma), rz(chia)); numat; numat x precession x
// the engine's fixed IAU 2000 bias matrix (ERFA's bp00 bias differs from it
// by up to 7e-13, the rounding of xi0 and its first-order form; ERFA's
// Fukushima-Williams pn06 differs from N P B by 1e-12 within a century of
// J2000 and 4e-11 in 1600); rx(epsa + deps) of that; gmst06 with
// (UT1, TDB); gmst06 + ee00 (TT, obl06, dpsi). Sidereal times in hours.
struct OrientationCase {
  TimeScales ts;
  double dpsi, deps;
  double mean_obliquity;
  Matrix3 precession;
  Matrix3 nutation;
  Matrix3 equator_of_date;
  Matrix3 ecliptic_of_date;
  double gmst_hours;
  double gast_hours;
};

constexpr NutationCase kNutationCases[] = {
    {2451545.0, -6.754422426417298e-05, -2.7970831192374137e-05, -6.754261253992235e-05, -2.7970923310985653e-05, 1.021330096302465e-08},
    {2415020.7, 8.468809730000879e-05, -1.1088935359596439e-05, 8.468607687575417e-05, -1.1089021507643932e-05, -1.2449740898569691e-08},
    {2444240.125, -3.771516746763421e-05, -4.2602244487075384e-05, -3.771719171069487e-05, -4.2601850586891985e-05, 5.821102394040917e-09},
    {2460311.2, -2.6086958323330187e-05, 3.925229281055408e-05, -2.608673081985357e-05, 3.9252054728973784e-05, 4.710719478262259e-09},
    {2469807.6, 7.354105032217902e-05, -2.5855318915478866e-05, 7.354056467399286e-05, -2.5857242914982444e-05, -1.0544097348492192e-08},
    {2488070.45, 1.5749652922565197e-05, 4.168953851693935e-05, 1.575658193995945e-05, 4.168675949053444e-05, -2.1569805658828185e-09},
    {2305447.8, 7.342718853052917e-05, 2.0461790916085825e-05, 7.34535588384292e-05, 2.0442778130360668e-05, -1.1225674873149543e-08},
};

const OrientationCase kOrientationCases[] = {
    {{2451545.0, 0.0, 0.0, 0.0}, -6.754422426417298e-05, -2.7970831192374137e-05, 0.4090926006005829,
     {{{1.0, 0.0, 0.0}, {0.0, 0.9999999999999999, 0.0}, {0.0, 0.0, 0.9999999999999999}}},
     {{{0.9999999977188889, 6.19706195824521e-05, 2.686753678843559e-05}, {-6.197137106554618e-05, 0.9999999976886141, 2.796999867971106e-05}, {-2.6865803408186442e-05, -2.7971663633941102e-05, 0.9999999992479073}}},
     {{{0.9999999977211051, 6.189983589691947e-05, 2.694810032641606e-05}, {-6.190059052157218e-05, 0.9999999976920728, 2.8003054101670805e-05}, {-2.694636687742827e-05, -2.8004722146821652e-05, 0.9999999992448143}}},
     {{{0.9999999977211051, 6.189983589691947e-05, 2.694810032641606e-05}, {-6.75113277652765e-05, 0.9174821278264698, 0.39777699853212944}, {-1.020694945658264e-07, -0.3977769994449447, 0.9174821299145668}}},
     18.69737482696563, 18.69713815564699},
    {{2415020.5, 0.2, 0.19999998200000002, 0.200019}, 8.468809729985063e-05, -1.1088935359612179e-05, 0.40931965671023723,
     {{{0.999702957165564, 0.022350997109116925, 0.009717528628968766}, {-0.02235099607856643, 0.9997501793719116, -0.00010872040436181088}, {-0.009717530999306804, -0.00010850833453468489, 0.999952777793641}}},
     {{{0.9999999964139631, -7.76921660736815e-05, -3.370461597322013e-05}, {7.769253981721266e-05, 0.999999996920467, 1.108762606077951e-05}, {3.370375444774038e-05, -1.1090244618261469e-05, 0.9999999993705317}}},
     {{{0.9997050183999607, 0.02227325684715982, 0.009683915290568756}, {-0.02227336351923894, 0.9997519131755568, -9.684706423686144e-05}, {-0.009683669938310446, -0.0001188748694271978, 0.99995310510308}}},
     {{{0.9997050183999607, 0.02227325684715982, 0.009683915290568756}, {-0.024287358954488854, 0.9171213117489169, 0.39786759572872715}, {-1.9517943322840126e-05, -0.3979854288354875, 0.9173917364210817}}},
     11.492522921378983, 11.492819636039313},
    {{2444239.5, 0.625, 0.625000012, 0.624414}, -3.771516746763421e-05, -4.2602244487075384e-05, 0.4091380139230458,
     {{{0.9999881134942904, 0.004471712858200111, 0.0019433615834602565}, {-0.00447171280997132, 0.9999900018327427, -4.369920465956114e-06}, {-0.0019433616944356405, -4.320286364323245e-06, 0.9999981116615468}}},
     {{{0.999999999288783, 3.460231132950262e-05, 1.50037964226868e-05}, {-3.460295049350511e-05, 0.9999999984938532, 4.2601984886370126e-05}, {-1.500232227294459e-05, -4.2602504031763466e-05, 0.9999999989799785}}},
     {{{0.9999879290548747, 0.0045062439088814675, 0.0019584459084567474}, {-0.004506327354483047, 0.9999898457258103, 3.81974349720477e-05}, {-0.001958253894898989, -4.702237226826501e-05, 0.9999980815134494}}},
     {{{0.9999879290548747, 0.0045062439088814675, 0.0019584459084567474}, {-0.004913423189256342, 0.9174530039876518, 0.3978138305119525}, {-4.135931246590204e-06, -0.39781865119658116, 0.9174640705461065}}},
     21.681220721274528, 21.681088572416098},
    {{2460310.5, 0.7, 0.6999999986, 0.69919935}, -2.6086958323291508e-05, 3.925229281052163e-05, 0.40903810238500854,
     {{{0.999982878769123, -0.005366972711666159, -0.0023319031990088977}, {0.005366972780958782, 0.999985597678477, -6.227969016108887e-06}, {0.002331903039529023, -6.287398611359851e-06, 0.9999972810906451}}},
     {{{0.9999999996597353, 2.3934883906853616e-05, 1.0375486820974442e-05}, {-2.3934476626768227e-05, 0.9999999989431942, -3.925241696645099e-05}, {-1.0376426312052724e-05, 3.925216862121772e-05, 0.9999999991757986}}},
     {{{0.9999830308901886, -0.005343108940731474, -0.0023214475051908843}, {0.005343017961063905, 0.9999857249474751, -4.539097599120397e-05}, {0.0023216568953378, 3.2986670025057774e-05, 0.9999973044069369}}},
     {{{0.9999830308901886, -0.005343108940731474, -0.0023214475051908843}, {0.005825625139416045, 0.917488231119418, 0.3977202633121581}, {4.838070361989737e-06, -0.3977270382362872, 0.9175037891106436}}},
     23.503569699427715, 23.503478292899267},
    {{2469807.5, 0.1, 0.10000001, 0.09910000000000001}, 7.354105032218916e-05, -2.585531891546383e-05, 0.4089790654389529,
     {{{0.9999256838960008, -0.011181663056019668, -0.004857684264840047}, {0.011181663348073089, 0.9999374828810018, -2.7099382296790883e-05}, {0.004857683592576677, -2.721962172430592e-05, 0.9999882010149952}}},
     {{{0.999999997295857, -6.747592119400205e-05, -2.9245275375036774e-05}, {6.747667731736981e-05, 0.9999999973892258, 2.5854332225572207e-05}, {2.9243530753800184e-05, -2.5856305529703416e-05, 0.9999999992381338}}},
     {{{0.9999247842321767, -0.011249204548440937, -0.004886847169929946}, {0.011249331352204675, 0.9999367242689706, -1.5391708691618141e-06}, {0.004886555265553122, -5.343470798851771e-05, 0.9999880592898941}}},
     {{{0.9999247842321767, -0.011249204548440937, -0.004886847169929946}, {0.01226481846177962, 0.9174582743512714, 0.39764291651239436}, {1.031186645686355e-05, -0.39767294378850426, 0.9175272364743484}}},
     9.107959014960263, 9.108216713718555},
    {{2488069.5, 0.95, 0.949999999, 0.9475}, 1.5749652922613905e-05, 4.1689538516917304e-05, 0.4088655355614886,
     {{{0.9997026772386284, -0.022365189411525873, -0.009713672040251883}, {0.02236519044389845, 0.9997498619538757, -0.00010853393277494943}, {0.00971366966327113, -0.00010874646192343684, 0.9999528152847412}}},
     {{{0.9999999998759742, -1.4451447471082292e-05, -6.261567946835687e-06}, {1.4451186416645837e-05, 0.9999999990265709, -4.1689583748338865e-05}, {6.262170415570125e-06, 4.168949325611404e-05, 0.9999999991113857}}},
     {{{0.999702292281415, -0.022379707000822778, -0.009719851945445591}, {0.022379303130215186, 0.9997495407316668, -0.00015032706835334608}, {0.009720781794185406, -6.724119824878454e-05, 0.999952749823676}}},
     {{{0.999702292281415, -0.022379707000822778, -0.009719851945445591}, {0.024399310605838755, 0.9172993194713865, 0.3974501630887665}, {2.11953775651353e-05, -0.39756899679412705, 0.9175722818061101}}},
     5.5181375488019055, 5.518192741026046},
    {{2305447.5, 0.3, 0.300000011, 0.2986}, 7.342718853065668e-05, 2.046179091611829e-05, 0.41000023116628387,
     {{{0.9952570948752476, 0.08919063078131927, 0.03883743659554263}, {-0.08919065791341811, 0.9960130596402752, -0.001735386697357695}, {-0.03883737428629845, -0.0017367805987297813, 0.9992440352344856}}},
     {{{0.999999997304224, -6.734159673588041e-05, -2.926877781679735e-05}, {6.734099783017094e-05, 0.9999999975232323, -2.0462776409102545e-05}, {2.927015574034243e-05, 2.046080536521888e-05, 0.9999999993623068}}},
     {{{0.9952642383380117, 0.08912353653391507, 0.038808389829337125}, {-0.08912277072388024, 0.9960191052651324, -0.001753192899661699}, {-0.038810148466038495, -0.0017138210329874287, 0.9992451326844234}}},
     {{{0.9952642383380117, 0.08912353653391507, 0.038808389829337125}, {-0.09720643741216048, 0.9127784680216215, 0.396719519108567}, {-6.641605981756032e-05, -0.39861317533642776, 0.9171191482229132}}},
     13.842755310295768, 13.843012493368992},
};

Nutation scaled(Nutation n) { return {n.dpsi * kTenthMicroarcsecond, n.deps * kTenthMicroarcsecond}; }

TEST(Nutation, Iau2000aAgreesWithErfa) {
  for (const NutationCase& c : kNutationCases) {
    SCOPED_TRACE(c.tt_jd);
    const Nutation n = scaled(nutation_iau2000(c.tt_jd, 678, true));
    EXPECT_NEAR(n.dpsi, c.a_dpsi, 1e-18);
    EXPECT_NEAR(n.deps, c.a_deps, 1e-18);
  }
}

TEST(Nutation, Iau2000bWithItsOffsetsAgreesWithErfa) {
  for (const NutationCase& c : kNutationCases) {
    SCOPED_TRACE(c.tt_jd);
    Nutation n = nutation_iau2000(c.tt_jd, 77, false);
    n.dpsi += kIau2000bDpsiOffset;
    n.deps += kIau2000bDepsOffset;
    n = scaled(n);
    EXPECT_NEAR(n.dpsi, c.b_dpsi, 1e-18);
    EXPECT_NEAR(n.deps, c.b_deps, 1e-18);
  }
}

TEST(EquinoxComplementaryTerms, AgreesWithErfa) {
  for (const NutationCase& c : kNutationCases) {
    SCOPED_TRACE(c.tt_jd);
    EXPECT_NEAR(equinox_complementary_terms(c.tt_jd), c.complementary, 1e-20);
  }
}

// The series summed term by term exactly as written, with one sine and
// cosine per term: the fast evaluation must give the same sums.
Nutation straightforward_sum(double tt_jd, int n, bool full) {
  using namespace nutation_series;
  const double t = (tt_jd - 2451545.0) / 36525.0;
  const double as = 4.84813681109536e-6;
  auto reduce = [&](double arcsec) { return std::fmod(arcsec, 1296000.0) * as; };
  // Polynomials in Horner form, as ERFA evaluates them: another order moves
  // the large arguments by an ulp (5e-12 rad at T = 4).
  auto poly = [&](double c0, double c1, double c2, double c3, double c4) {
    return full ? c0 + t * (c1 + t * (c2 + t * (c3 + t * c4))) : c0 + c1 * t;
  };
  const double f[5] = {
      reduce(poly(485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.0002447)),
      reduce(poly(1287104.79305, 129596581.0481, -0.5532, 0.000136, -0.00001149)),
      reduce(poly(335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417)),
      reduce(poly(1072260.70369, 1602961601.2090, -6.3706, 0.006593, -0.00003169)),
      reduce(poly(450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939)),
  };
  Nutation sum{0.0, 0.0};
  for (int i = 0; i < n; ++i) {
    const LunisolarTerm& r = kLunisolar[i];
    double arg = 0.0;
    for (int j = 0; j < 5; ++j) arg += r.m[j] * f[j];
    sum.dpsi += (r.a + r.a_t * t) * std::sin(arg) + r.a_c * std::cos(arg);
    sum.deps += (r.b + r.b_t * t) * std::cos(arg) + r.b_s * std::sin(arg);
  }
  if (!full) return sum;
  const double p[14] = {
      2.35555598 + 8328.6914269554 * t,  6.24006013 + 628.301955 * t,
      1.627905234 + 8433.466158131 * t,  5.198466741 + 7771.3771468121 * t,
      2.1824392 - 33.757045 * t,         4.402608842 + 2608.7903141574 * t,
      3.176146697 + 1021.3285546211 * t, 1.753470314 + 628.3075849991 * t,
      6.203480913 + 334.06124267 * t,    0.599546497 + 52.9690962641 * t,
      0.874016757 + 21.329910496 * t,    5.481293871 + 7.4781598567 * t,
      5.321159 + 3.8127774 * t,          (0.02438175 + 0.00000538691 * t) * t,
  };
  for (const PlanetaryTerm& r : kPlanetary) {
    double arg = 0.0;
    for (int j = 0; j < 14; ++j) arg += r.m[j] * p[j];
    sum.dpsi += r.s_psi * std::sin(arg) + r.c_psi * std::cos(arg);
    sum.deps += r.s_eps * std::sin(arg) + r.c_eps * std::cos(arg);
  }
  return sum;
}

TEST(Nutation, MatchesTheTermByTermSum) {
  struct Form {
    int n;
    bool full;
  };
  for (const Form form : {Form{678, true}, Form{77, false}, Form{1, true}, Form{300, false}}) {
    for (double jd = 2305447.5; jd < 2560000.0; jd += 3217.37) {
      SCOPED_TRACE(jd);
      const Nutation fast = nutation_iau2000(jd, form.n, form.full);
      const Nutation slow = straightforward_sum(jd, form.n, form.full);
      // 1e-15 of the total, in the series' unit; in radians about 1e-19.
      EXPECT_NEAR(fast.dpsi, slow.dpsi, 1e-15 * 2e8);
      EXPECT_NEAR(fast.deps, slow.deps, 1e-15 * 1e8);
    }
  }
}

TEST(Nutation, FirstTermDominates) {
  // The Omega-only term: dpsi near -172064161 sin(Omega) in 0.1 microarcseconds.
  for (double jd : {2451545.0, 2455000.5, 2460000.5}) {
    const double t = (jd - 2451545.0) / 36525.0;
    const double omega =
        std::fmod(450160.398036 - 6962890.5431 * t, 1296000.0) * 4.84813681109536e-6;
    const Nutation one = nutation_iau2000(jd, 1, false);
    EXPECT_NEAR(one.dpsi, -172064161.0 * std::sin(omega), 174666.0 * std::abs(t) + 33386.0);
    const Nutation all = nutation_iau2000(jd, 678, true);
    EXPECT_NEAR(all.dpsi, one.dpsi, 0.2 * 172064161.0);
  }
}

TEST(Nutation, ShortFormIgnoresHigherPowersAndPlanets) {
  // With the flag clear only the first n rows with arguments linear in T
  // enter; the term-by-term sum of the same rows gives the same value.
  const double jd = 2488069.5;
  const Nutation b = nutation_iau2000(jd, 77, false);
  const Nutation a77 = nutation_iau2000(jd, 77, true);
  EXPECT_NE(b.dpsi, a77.dpsi);
  EXPECT_NEAR(b.dpsi, straightforward_sum(jd, 77, false).dpsi, 1e-6);
  const Nutation none = nutation_iau2000(jd, 0, false);
  EXPECT_EQ(none.dpsi, 0.0);
  EXPECT_EQ(none.deps, 0.0);
}

void expect_matrix_near(const Matrix3& got, const Matrix3& want, double tolerance, const char* what) {
  SCOPED_TRACE(what);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], tolerance) << i << "," << j;
}

TEST(EarthOrientation, AgreesWithErfa) {
  for (const OrientationCase& c : kOrientationCases) {
    SCOPED_TRACE(c.ts.jd_whole + c.ts.tt_fraction);
    const EarthOrientation eo = earth_orientation(c.ts, c.dpsi, c.deps);
    EXPECT_EQ(eo.dpsi, c.dpsi);
    EXPECT_EQ(eo.deps, c.deps);
    EXPECT_NEAR(eo.mean_obliquity, c.mean_obliquity, 1e-16);
    expect_matrix_near(eo.precession, c.precession, 5e-16, "precession");
    expect_matrix_near(eo.nutation, c.nutation, 5e-16, "nutation");
    expect_matrix_near(eo.equator_of_date, c.equator_of_date, 5e-16, "equator of date");
    expect_matrix_near(eo.ecliptic_of_date, c.ecliptic_of_date, 5e-16, "ecliptic of date");
    EXPECT_NEAR(eo.gmst_hours, c.gmst_hours, 5e-13);
    EXPECT_NEAR(eo.gast_hours, c.gast_hours, 5e-13);
  }
}

TEST(EarthOrientation, AtJ2000PrecessionIsTheIdentity) {
  const EarthOrientation eo = earth_orientation({2451545.0, 0.0, 0.0, 0.0}, 0.0, 0.0);
  const Matrix3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  expect_matrix_near(eo.precession, identity, 2e-16, "precession");
  EXPECT_DOUBLE_EQ(eo.mean_obliquity, 84381.406 * 4.84813681109536e-6);
  // With no nutation N is the identity and M is the frame bias alone.
  EXPECT_NEAR(eo.equator_of_date[0][1], -7.078279744199226e-8, 1e-22);
  EXPECT_NEAR(eo.equator_of_date[1][2], 3.3060414542221477e-8, 1e-22);
  EXPECT_NEAR(eo.gmst_hours, 24 * 0.779057273264 + 0.014506 / 54000, 1e-14);
  EXPECT_NEAR(eo.gmst_hours, 18.6973748, 1e-7);
}

TEST(EarthOrientation, SiderealTimesStayInsideTheDay) {
  // Instants all around the day, including UT1 just before a whole turn of
  // the Earth rotation angle.
  for (double f = -0.5; f < 1.5; f += 0.0137) {
    const TimeScales ts{2460000.5, f + 8e-4, f + 8e-4, f};
    const EarthOrientation eo = earth_orientation(ts, 7e-5, -3e-5);
    EXPECT_GE(eo.gmst_hours, 0.0);
    EXPECT_LT(eo.gmst_hours, 24.0);
    EXPECT_GE(eo.gast_hours, 0.0);
    EXPECT_LT(eo.gast_hours, 24.0);
  }
}

TEST(EarthOrientation, ApparentTimeJustBelowMidnightIsZeroNotTwentyFour) {
  // Near GMST 0.004 h, step the nutation in longitude across the point where
  // GAST wraps: a sum a hair below 0 must come back as 0, never as 24.
  const TimeScales ts{2451545.0, 0.0, 0.0, 0.2205};
  auto gast = [&](double dpsi) { return earth_orientation(ts, dpsi, 0.0).gast_hours; };
  double lo = -3e-3, hi = 0.0;  // gast(lo) is near 24, gast(hi) near 0
  ASSERT_GT(gast(lo), 12.0);
  ASSERT_LT(gast(hi), 12.0);
  for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    (gast(mid) > 12.0 ? lo : hi) = mid;
  }
  // Sums in (-1.8e-15, 0) h, which 24 added would round to 24, span some
  // thousands of steps of dpsi just above lo.
  int zeros = 0;
  double dpsi = lo;
  for (int i = 0; i < 2000; ++i) dpsi = std::nextafter(dpsi, -1.0);
  for (int i = 0; i < 10000; ++i, dpsi = std::nextafter(dpsi, 1.0)) {
    const double g = gast(dpsi);
    EXPECT_GE(g, 0.0);
    EXPECT_LT(g, 24.0);
    zeros += g == 0.0;
  }
  EXPECT_GT(zeros, 0);
}

TEST(EarthOrientation, NonFiniteInputsGiveNaNWithoutFailing) {
  const Nutation n = nutation_iau2000(std::nan(""), 678, true);
  EXPECT_TRUE(std::isnan(n.dpsi));
  EXPECT_TRUE(std::isnan(equinox_complementary_terms(INFINITY)));
  const EarthOrientation eo = earth_orientation({std::nan(""), 0.0, 0.0, 0.0}, 0.0, 0.0);
  EXPECT_TRUE(std::isnan(eo.gmst_hours));
  EXPECT_TRUE(std::isnan(eo.gast_hours));
}

TEST(EarthOrientation, RotatesVectors) {
  const EarthOrientation eo = earth_orientation({2451545.0, 0.0, 0.0, 0.0}, 0.0, 0.0);
  // The GCRS pole lies at the ecliptic latitude 90 - eps0, but for the frame
  // bias, which tilts it by eta0 = 6.8 mas towards the equinox's pole.
  const Vector3 pole = rotate(eo.ecliptic_of_date, {0.0, 0.0, 1.0});
  EXPECT_NEAR(std::asin(pole[2]), kPi / 2 - eo.mean_obliquity - 0.0068192 * 4.84813681109536e-6,
              1e-12);
  EXPECT_NEAR(std::hypot(pole[0], pole[1], pole[2]), 1.0, 1e-15);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pole[i], eo.ecliptic_of_date[i][2]);
}

}  // namespace
}  // namespace pv
