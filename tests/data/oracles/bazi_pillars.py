"""Pillar cases for the Ba Zi tests: for cycle index n (0 to 59) against the
day master d = (3n + 1) mod 10, the ten god of the stem, the ten gods of the
hidden stems, the na yin and the life stage, from the tables of lunar-python
(pip install lunar-python), translated to the engine's words. Prints one C++
initialiser per case."""
from lunar_python.util.LunarUtil import LunarUtil
from lunar_python.EightChar import EightChar

GAN = "甲乙丙丁戊己庚辛壬癸"
ZHI = "子丑寅卯辰巳午未申酉戌亥"
GOD = {"比肩": "friend", "劫财": "rob_wealth", "食神": "eating_god", "伤官": "hurting_officer",
       "偏财": "indirect_wealth", "正财": "direct_wealth", "七杀": "seven_killings",
       "正官": "direct_officer", "偏印": "indirect_resource", "正印": "direct_resource"}
NAYIN = ["海中金", "炉中火", "大林木", "路旁土", "剑锋金", "山头火", "涧下水", "城头土", "白蜡金",
         "杨柳木", "泉中水", "屋上土", "霹雳火", "松柏木", "长流水", "沙中金", "山下火", "平地木",
         "壁上土", "金箔金", "覆灯火", "天河水", "大驿土", "钗钏金", "桑柘木", "大溪水", "沙中土",
         "天上火", "石榴木", "大海水"]
NAYIN_EN = ["sea_metal", "furnace_fire", "forest_wood", "roadside_earth", "sword_metal",
            "mountain_fire", "stream_water", "rampart_earth", "wax_metal", "willow_wood",
            "spring_water", "roof_earth", "thunder_fire", "pine_wood", "river_water", "sand_metal",
            "foothill_fire", "plain_wood", "wall_earth", "gold_leaf_metal", "lamp_fire",
            "heavenly_river_water", "highway_earth", "hairpin_metal", "mulberry_wood",
            "creek_water", "sand_earth", "sky_fire", "pomegranate_wood", "ocean_water"]
STAGE = ["birth", "bath", "cap_and_belt", "coming_of_age", "prosperity", "decline", "sickness",
         "death", "tomb", "extinction", "conception", "nurture"]
OFFSET = {"甲": 1, "丙": 10, "戊": 10, "庚": 7, "壬": 4, "乙": 6, "丁": 9, "己": 9, "辛": 0, "癸": 3}

for n in range(60):
    d = (3 * n + 1) % 10
    gan, zhi, day = GAN[n % 10], ZHI[n % 12], GAN[d]
    god = GOD[LunarUtil.SHI_SHEN[day + gan]]
    hidden = [GOD[LunarUtil.SHI_SHEN[day + h]] for h in LunarUtil.ZHI_HIDE_GAN[zhi]]
    nayin = NAYIN_EN[NAYIN.index(LunarUtil.NAYIN[gan + zhi])]
    b = n % 12
    stage = STAGE[(OFFSET[day] + (b if d % 2 == 0 else -b)) % 12]
    print("    {%d, %d, \"%s\", {%s}, \"%s\", \"%s\"}," % (
        n, d, god, ", ".join('"%s"' % h for h in hidden), nayin, stage))
