#!/usr/bin/python3
"""A clerk at a real browser: headless Chromium, driven through
chromium-driver, opens the invoice's page served by kestra-serve, types into
the fields with the keyboard (Tab visits them in the form's order), saves,
and finds the .FMS file; the copy's page then shows the values.

    browser_test.py BUILD_DIR SOURCE_DIR

Exits 77 (skipped) with the reason when the browser cannot start here."""

import csv
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT_SECONDS = 20


def skip(why):
    print("SKIPPED: the browser test cannot run here: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAILED: " + why)
    sys.exit(1)


def start_browser():
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as e:
        skip("no Selenium for Python (Debian's python3-selenium): %s" % e)
    for program in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.access(program, os.X_OK):
            skip("%s is not installed (Debian's chromium and chromium-driver)" % program)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1400,1000"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except Exception as e:  # the browser itself did not start
        skip("Chromium does not start: %s" % str(e).splitlines()[0])


def start_server(build, forms):
    server = subprocess.Popen([os.path.join(build, "app", "kestra-serve"), "--listen",
                               "127.0.0.1:0", forms],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline()
    marker = "http://127.0.0.1:"
    if marker not in line:
        server.kill()
        fail("kestra-serve did not start: " + line)
    port = int(line.split(marker, 1)[1].split("/", 1)[0])
    return server, "http://127.0.0.1:%d" % port


def fields_of(build, master):
    """(number, length, label) of each field, as kestra-fill --fields lists them."""
    out = subprocess.run([os.path.join(build, "app", "kestra-fill"), "--fields", master],
                         capture_output=True, text=True, check=True).stdout
    fields = []
    for line in out.splitlines()[1:]:
        number, _row, _col, length, label = line.split(None, 4)
        fields.append((int(number), int(length), label))
    return fields


def main():
    build, source = sys.argv[1], sys.argv[2]
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait

    forms = tempfile.mkdtemp(prefix="serve-browser-")
    samples = os.path.join(source, "data", "samples")
    for name in os.listdir(samples):
        if os.path.isfile(os.path.join(samples, name)):
            shutil.copy(os.path.join(samples, name), forms)
    master = os.path.join(forms, "INVOICE.FM_")
    fields = fields_of(build, master)
    # What the clerk types: more than the field holds into the first one
    # (the page stops at its length), names with accents, and an empty field.
    typed = {1: "100123456789", 2: "05.01.2027", 3: "Åsa Öberg", 6: "Shelf, oak", 7: "2"}
    expected = {n: text[:length] for (n, length, _) in fields
                for text in [typed.get(n, "")]}

    server, url = start_server(build, forms)
    driver = start_browser()
    try:
        driver.get(url + "/forms/INVOICE.FM_")
        body = driver.find_element(By.TAG_NAME, "body")
        body.click()
        for number, _length, label in fields:
            driver.switch_to.active_element.send_keys(Keys.TAB)
            active = driver.switch_to.active_element
            if active.get_attribute("name") != "field-%d" % number:
                fail("Tab reached %r, not field %d (%s)" %
                     (active.get_attribute("name"), number, label))
            if number in typed:
                active.send_keys(typed[number])
                if active.get_attribute("value") != expected[number]:
                    fail("field %d holds %r, not %r" %
                         (number, active.get_attribute("value"), expected[number]))
        # The script checks the code page while typing.
        last = driver.find_element(By.NAME, "field-%d" % fields[-1][0])
        last.send_keys("€")
        if not driver.execute_script("return arguments[0].validationMessage", last):
            fail("a character outside code page 437 was not flagged while typing")
        last.send_keys(Keys.BACKSPACE)
        driver.switch_to.active_element.send_keys(Keys.TAB)
        save = driver.switch_to.active_element
        if save.text != "Save":
            fail("after the last field Tab reached %r, not Save" % save.text)
        save.send_keys(Keys.ENTER)
        WebDriverWait(driver, WAIT_SECONDS).until(lambda d: "/copies/" in d.current_url)
        if not driver.current_url.endswith("/copies/INVO0001.FMS?saved=1"):
            fail("the save led to " + driver.current_url)
        copy = os.path.join(forms, "INVO0001.FMS")
        if not os.path.isfile(copy):
            fail("no INVO0001.FMS in the forms directory")
        exported = subprocess.run([os.path.join(build, "app", "kestra-fill"), "--export",
                                   master, copy], capture_output=True, text=True,
                                  check=True).stdout
        values = list(csv.reader(io.StringIO(exported)))[1]
        for number, _length, _label in fields:
            if values[number - 1] != expected[number]:
                fail("the saved copy's field %d holds %r, not %r" %
                     (number, values[number - 1], expected[number]))
        # A blank typed into a field leaves the position's underscore, as
        # on the screen: the page shows each word.
        page = driver.find_element(By.TAG_NAME, "body").text
        for number in (1, 3, 6):
            for word in expected[number].split():
                if word not in page:
                    fail("the copy's page does not show %r" % word)
        if "Saved as INVO0001.FMS" not in page:
            fail("the copy's page does not say it was saved")
        driver.get(url + "/copies/INVO0001.FMS")
        if "Öberg" not in driver.find_element(By.TAG_NAME, "body").text:
            fail("the copy's page, opened again, does not show the customer")
    finally:
        driver.quit()
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(forms, ignore_errors=True)
    if server.returncode != 0:
        fail("kestra-serve ended with status %s" % server.returncode)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
