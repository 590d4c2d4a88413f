"""A first chart: the sky over London at the March equinox of 2024.

The engine reads JPL DAF/SPK kernels; this example uses the small DE405
excerpt (1999-12 to 2031-01) that the repository carries for its tests.
Point Engine at a full kernel such as "de440s.bsp" for other dates.
"""
import pathlib

import pellinorvane_engine as pe

kernel = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "de405_2000_2030.bsp"
engine = pe.Engine([kernel])
chart = engine.chart("2024-03-20T12:00:00Z", 51.5074, -0.1278)

print(f"pellinorvane_engine {pe.__version__}, kernel {engine.kernels[0][0]}")
print(f"julian_day = {pe.julian_day('2024-03-20T12:00:00Z')}")
print(f"{'point':<11} {'sign':<12} {'position':>9} {'house':>5}  speed")
for p in chart["planets"]:
    position = f"{p['degree']:2d}°{p['minute']:02d}'"
    flag = " R" if p["is_retrograde"] else ""
    print(f"{p['name']:<11} {p['sign']:<12} {position:>9} {p['house']:5d}  {p['speed']:+.4f}{flag}")
print("aspects:", ", ".join(f"{a['body1']} {a['aspect_type']} {a['body2']}" for a in chart["aspects"][:8]), "...")
print("sect:", chart["sect"], "| planetary hour:", chart["planetary_hours"]["hour_ruler"],
      "| Moon:", chart["lunar_status"].get("phase_name"))
