"""zi_wei from Python: time per call without options, and with a sex and the
horoscope of a date (decade, yearly, monthly and daily layers); the calendar
dict's conversion and the result's json.loads are part of each call.

Run with an installed module: python bench/zi_wei.py. The calendars are
those of bench/bazi.py (a chart's at each moment when the repository's DE405
excerpt gives one, else a fixed calendar of May 2024). Prints medians;
asserts nothing.
"""
import pellinorvane_engine as pe

from bazi import FIXED, calendars, median_call


def main():
    pairs = calendars()
    source = "charts" if pairs[0][0] is not FIXED else "fixed calendar"
    print(f"zi_wei per call ({len(pairs)} calendars from {source}), median of 7 x 200 calls")

    def plain(i):
        calendar, moment = pairs[i % len(pairs)]
        pe.zi_wei(calendar, moment, 116.4, 480.0)

    def full(i):
        calendar, moment = pairs[i % len(pairs)]
        pe.zi_wei(calendar, moment, 116.4, 480.0, sex="male", date="2030-06-01")

    print(f"  defaults:                      {median_call(plain) * 1e6:8.1f} us")
    print(f"  sex and horoscope of a date:   {median_call(full) * 1e6:8.1f} us")


if __name__ == "__main__":
    main()
