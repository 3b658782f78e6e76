#!/usr/bin/python3
"""Check that the two picture generators together claim every picture the game loads,
and none twice.

    /usr/bin/python3 tools/assets/check_paths.py

EXPECTED is the game's list of picture files (under assets/): every path its code builds,
including patterned ones (level folders, "Over" twins of buttons, chooser tiles) and the
sprite sheets' images. The claims are tools/assets/art_ui/paths.txt and
tools/assets/art_scene/paths.txt. Exit status 1 when something is unclaimed, claimed twice
or claimed without being expected.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CLAIMS = {"art_ui": os.path.join(HERE, "art_ui", "paths.txt"),
          "art_scene": os.path.join(HERE, "art_scene", "paths.txt")}

EXPECTED = """
images/android/appImage.jpg.txt
images/clouds/cloud.png
images/levels/common/counterCorrect.png
images/levels/common/counterWrong.png
images/levels/common/flower1.png
images/levels/common/flower2.png
images/levels/common/flower3.png
images/levels/common/needswork-mask.png
images/levels/common/textGoodWork.png
images/levels/common/textImprovedScore.png
images/levels/common/textNeedsWork.png
images/levels/common/textPerfectScore.png
images/levels/common/wrongHitX.png
images/levels/level1/background.png
images/levels/level1/base.png
images/levels/level1/bee.png
images/levels/level1/bird.png
images/levels/level1/butterfly.png
images/levels/level1/flower1.png
images/levels/level1/flower2.png
images/levels/level1/frontGrass.png
images/levels/level1/fruit.png
images/levels/level1/inFrontFlowers.png
images/levels/level1/instructions.png
images/levels/level1/screenBCloud.png
images/levels/level1/screenCCloud.png
images/levels/level1/textFillIn.png
images/levels/level1/textNumberAfter.png
images/levels/level1/textNumberBefore.png
images/levels/level1/textScreenA.png
images/levels/level1/textScreenAQ2.png
images/levels/level1/textScreenAQ3.png
images/levels/level1/treeTop.png
images/levels/level1/treeTopGlow.png
images/levels/level1/treeTrunk.png
images/levels/level2/background.png
images/levels/level2/base.png
images/levels/level2/flower1.png
images/levels/level2/flower2.png
images/levels/level2/frontGrass.png
images/levels/level2/fruit.png
images/levels/level2/instructions.png
images/levels/level2/screenAcloud.png
images/levels/level2/screenBcloud.png
images/levels/level2/screenCcloud.png
images/levels/level2/treeTop.png
images/levels/level2/treeTopGlow.png
images/levels/level2/treeTrunk.png
images/levels/level3/background.png
images/levels/level3/base.png
images/levels/level3/flower1.png
images/levels/level3/frontGrass.png
images/levels/level3/fruit.png
images/levels/level3/fruit_full.png
images/levels/level3/instructions.png
images/levels/level3/screenACloud.png
images/levels/level3/screenBCloud.png
images/levels/level3/screenCCloud.png
images/levels/level3/textFillIn.png
images/levels/level3/treeTop.png
images/levels/level3/treeTopGlow.png
images/levels/level3/treeTrunk.png
images/levels/level4/background.png
images/levels/level4/base.png
images/levels/level4/frontGrass.png
images/levels/level4/fruit.png
images/levels/level4/instructions.png
images/levels/level4/screenACloud.png
images/levels/level4/screenBCloud.png
images/levels/level4/screenCCloud.png
images/levels/level4/treeTop.png
images/levels/level4/treeTopGlow.png
images/levels/level4/treeTrunk.png
images/levels/level5/background.png
images/levels/level5/base.png
images/levels/level5/flower1.png
images/levels/level5/frontGrass.png
images/levels/level5/fruit.png
images/levels/level5/fruit_full.png
images/levels/level5/instructions.png
images/levels/level5/screenACloud.png
images/levels/level5/screenBCloud.png
images/levels/level5/screenCCloud.png
images/levels/level5/textFillIn.png
images/levels/level5/treeTop.png
images/levels/level5/treeTopGlow.png
images/levels/level5/treeTrunk.png
images/levels/level6/background.png
images/levels/level6/fruit.png
images/levels/level6/instructions.png
images/levels/level6/screenACloud.png
images/levels/level6/screenBCloud.png
images/levels/level6/screenCCloud.png
images/levels/level6/treeTop.png
images/levels/level6/treeTopGlow.png
images/levels/level6/treeTrunk.png
images/levels/level7/background.png
images/levels/level7/fruit.png
images/levels/level7/instructions.png
images/levels/level7/screenACloud.png
images/levels/level7/screenCCloud.png
images/levels/level7/textFillIn.png
images/levels/level7/treeTop.png
images/levels/level7/treeTopGlow.png
images/levels/level7/treeTrunk.png
images/levels/level8/background.png
images/levels/level8/base.png
images/levels/level8/flower1.png
images/levels/level8/flower2.png
images/levels/level8/frontGrass.png
images/levels/level8/fruit.png
images/levels/level8/inFrontFlowers.png
images/levels/level8/instructions.png
images/levels/level8/screenACloud.png
images/levels/level8/screenBCloud.png
images/levels/level8/screenCCloud.png
images/levels/level8/textFillIn.png
images/levels/level8/treeTop.png
images/levels/level8/treeTopGlow.png
images/levels/level8/treeTrunk.png
images/levels/screenImprovedScore/Background.jpg
images/levels/screenImprovedScore/baloonLarge.png
images/levels/screenImprovedScore/cloud.png
images/levels/spriteBaloonSmall/sprite.png
images/levels/spriteBee/sprite.png
images/levels/spriteBird/sprite.png
images/levels/spriteButterfly/sprite.png
images/levels/spriteConfetti/sprite.png
images/levels/spriteLevel1/sprite.png
images/levels/spriteLevel2/sprite.png
images/levels/spriteLevel3/sprite.png
images/levels/spriteLevel4/sprite.png
images/levels/spriteLevel5/sprite.png
images/levels/spriteLevel6/sprite.png
images/levels/spriteLevel7/sprite.png
images/levels/spriteLevel8/sprite.png
images/levels/spritePerfectScore/sprite.png
images/levels/spriteStar/sprite.png
images/sceneChooseLevel/level1image.png
images/sceneChooseLevel/level1text.png
images/sceneChooseLevel/level2image.png
images/sceneChooseLevel/level2text.png
images/sceneChooseLevel/level3image.png
images/sceneChooseLevel/level3text.png
images/sceneChooseLevel/level4image.png
images/sceneChooseLevel/level4text.png
images/sceneChooseLevel/level5image.png
images/sceneChooseLevel/level5text.png
images/sceneChooseLevel/level6image.png
images/sceneChooseLevel/level6text.png
images/sceneChooseLevel/level7image.png
images/sceneChooseLevel/level7text.png
images/sceneChooseLevel/level8image.png
images/sceneChooseLevel/level8text.png
images/sceneChooseLevel/treeAndGround.png
images/sceneParental/image.png
images/sceneRating/image.png
images/sceneRating/later.png
images/sceneRating/laterOver.png
images/sceneRating/noThanks.png
images/sceneRating/noThanksOver.png
images/sceneRating/rateNow.png
images/sceneRating/rateNowOver.png
images/sceneReset/image.png
images/sceneReset/resume.png
images/sceneReset/resumeOver.png
images/sceneReset/startNewGame.png
images/sceneReset/startNewGameOver.png
images/sceneScore/image.png
images/sceneStart/backgroundGradient.png
images/sceneStart/baloonTop.png
images/sceneStart/btnHighScore.png
images/sceneStart/btnHighScoreOver.png
images/sceneStart/btnMoreGames.png
images/sceneStart/btnMoreGamesOver.png
images/sceneStart/btnStart.png
images/sceneStart/btnStartOver.png
images/sceneStart/footer.png
images/sceneStart/header.png
images/sceneStart/lawn.png
images/sceneStart/tree.png
images/slideoutMenu/background.png
images/slideoutMenu/iconHome.png
images/slideoutMenu/iconMore.png
images/slideoutMenu/iconScore.png
images/slideoutMenu/iconShare.png
images/slideoutMenu/iconSoundIsOn.png
images/slideoutMenu/iconStart.png
images/slideoutMenu/radiobuttonIsOff.png
images/slideoutMenu/radiobuttonIsOn.png
images/uiButtons/btnHamburger.png
images/uiButtons/btnHamburgerOver.png
images/uiButtons/btnNextInstructions.png
images/uiButtons/btnNextInstructionsOver.png
images/uiButtons/btnNextSmaller.png
images/uiButtons/btnNextSmallerOver.png
images/uiButtons/btnReplay.png
images/uiButtons/btnReplayOver.png
images/uiButtons/btnSubmit.png
images/uiButtons/btnSubmitOver.png
""".split()


def read_claims(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [ln.strip() for ln in f if ln.strip() and not ln.startswith("#")]
    except OSError as e:
        print("cannot read %s: %s" % (path, e))
        return None


def main():
    expected = set(EXPECTED)
    owners = {}
    ok = True
    for who, path in CLAIMS.items():
        claims = read_claims(path)
        if claims is None:
            ok = False
            continue
        for p in claims:
            owners.setdefault(p, []).append(who)
    missing = sorted(expected - set(owners))
    twice = sorted(p for p, w in owners.items() if len(w) > 1)
    unknown = sorted(set(owners) - expected)
    for title, items in (("in neither list", missing), ("in both lists", twice),
                         ("claimed but not used by the game", unknown)):
        if items:
            ok = False
            print("%d %s:" % (len(items), title))
            for p in items:
                print("  " + p + ("  (" + ", ".join(owners[p]) + ")" if p in owners else ""))
    print("%d pictures expected, %d claimed: %s"
          % (len(expected), len(owners), "all claimed once" if ok else "see above"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
